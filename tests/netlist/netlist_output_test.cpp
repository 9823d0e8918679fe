// The CSV and the plot script of a measurement.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/text.h"
#include "sim/netlist/netlist_output.h"

namespace {

// Checks what a measurement becomes on its way out: CSV, a gnuplot script, lines of a table, and a
// file on disk. The readings of each thermometer go through MakeTable into one ReadingTable, which
// CsvText, GnuplotText and TableLines then render. The CSV is compared whole, the longer script
// piece by piece. The table's withErrors flag can be cleared after it is built, and the error
// columns and the band then vanish. The last tests call WriteTextFile on real paths relative to
// the working directory.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Time and temperature only: with no error estimate given, the tables made from it have no error
// column.
const std::vector<NetReading> kRising = {{0.5, 21.422149}, {1.0, 22.809185}};

TEST(NetlistOutput, CsvOfOneThermometerKeepsItsHeader) {
  const ReadingTable t = MakeTable({"TH1"}, {kRising});
  // With a single thermometer the column is temperature_C and its name does not appear; names come
  // in only from two on.
  EXPECT_EQ(CsvText(t), "time_s,temperature_C\n0.500000,21.422149\n1.000000,22.809185\n");
}

TEST(NetlistOutput, CsvHasAColumnPerThermometerAndEmptyCellsAfterAnEarlyEnd) {
  const ReadingTable t = MakeTable({"TH1", "TH2"}, {kRising, {{0.5, 20.07182}}});
  // TH2 has no reading at 1.0 s. Its cell is empty but the comma before it stays, so each row has
  // as many cells as the header.
  EXPECT_EQ(CsvText(t), "time_s,TH1_C,TH2_C\n0.500000,21.422149,20.071820\n1.000000,22.809185,\n");
}

TEST(NetlistOutput, PlotStartsAtTheAmbientAndPrintsNamesAsTheyAre) {
  const ReadingTable t = MakeTable({"TH1", "TH2"}, {kRising, {{0.5, 20.07182}}});
  const std::string gp = GnuplotText("two_heaters", "two_heaters: TH1 on R1, TH2 on R_2", t,
                                     {"TH1 on R1", "TH2 on it's R_2"}, 25);
  // In gnuplot's enhanced text an underscore makes a subscript, so R_2 would be printed changed.
  EXPECT_TRUE(Has(gp, "noenhanced")) << gp;
  EXPECT_TRUE(Has(gp, "set output 'two_heaters-plot.png'\n")) << gp;
  EXPECT_TRUE(Has(gp, "set title 'two_heaters: TH1 on R1, TH2 on R_2'\n")) << gp;
  // The row at time 0 is not a reading: it comes from the ambient, the last argument of
  // GnuplotText.
  EXPECT_TRUE(Has(gp, "$thermometer1 << EOD\n0.000000 25.000000\n0.500000 21.422149\n1.000000 22.809185\nEOD\n"))
      << gp;
  EXPECT_TRUE(Has(gp, "$thermometer2 << EOD\n0.000000 25.000000\n0.500000 20.071820\nEOD\n")) << gp;
  EXPECT_TRUE(Has(gp, "plot $thermometer1 using 1:2 with lines linewidth 2 title 'TH1 on R1'")) << gp;
  // A single reading is drawn as a point; a quote in a name is doubled.
  EXPECT_TRUE(Has(gp, "$thermometer2 using 1:2 with linespoints pointtype 7 pointsize 1.5 linewidth 2 "
                      "title 'TH2 on it''s R_2'"))
      << gp;
}

TEST(NetlistOutput, PlotLeavesOutAThermometerWithoutReadings) {
  const ReadingTable t = MakeTable({"TH1", "TH2"}, {{}, kRising});
  const std::string gp = GnuplotText("x", "x", t, {"TH1 on R1", "TH2 on R2"}, 20);
  EXPECT_FALSE(Has(gp, "$thermometer1")) << gp;
  // A data block keeps the number of its thermometer, so the second stays $thermometer2 when the
  // first is left out. It must then follow "plot" directly, with no comma left from the skipped
  // one.
  EXPECT_TRUE(Has(gp, "plot $thermometer2 using 1:2 with lines")) << gp;
}

TEST(NetlistOutput, CsvCarriesEachReadingsErrorEstimateAfterIt) {
  const std::vector<NetReading> told = {{0.5, 21.422149, 1.5e-4}, {1.0, 22.809185, 3.25e-4}};
  ReadingTable one = MakeTable({"TH1"}, {told});
  EXPECT_EQ(CsvText(one),
            "time_s,temperature_C,temperature_err_K\n0.500000,21.422149,0.00015\n"
            "1.000000,22.809185,0.000325\n");
  const ReadingTable two = MakeTable({"TH1", "TH2"}, {told, {{0.5, 20.07182, 2e-6}}});
  // Times and temperatures have six fixed decimals, while errors are written short: 1.5e-4 as
  // 0.00015 and 2e-6 as 2e-06. A thermometer that ended early leaves two empty cells, hence the
  // two commas at the end of the last row.
  EXPECT_EQ(CsvText(two),
            "time_s,TH1_C,TH1_err_K,TH2_C,TH2_err_K\n0.500000,21.422149,0.00015,20.071820,2e-06\n"
            "1.000000,22.809185,0.000325,,\n");
  // Clearing the flag must give the very text of a table that never had estimates.
  one.withErrors = false;
  EXPECT_EQ(CsvText(one), "time_s,temperature_C\n0.500000,21.422149\n1.000000,22.809185\n");
}

TEST(NetlistOutput, PlotDrawsTheErrorEstimateAsABandLabelledInTheKey) {
  ReadingTable t = MakeTable({"TH1"}, {{{0.5, 21.422149, 1.5e-4}, {1.0, 22.809185, 3.25e-4}}});
  std::string gp = GnuplotText("h", "h", t, {"TH1 on R1"}, 20);
  // The ambient row gets an error of 0, so that it too has the third column which the band reads
  // as $3.
  EXPECT_TRUE(Has(gp, "$thermometer1 << EOD\n0.000000 20.000000 0\n0.500000 21.422149 0.00015\n"))
      << gp;
  // The band runs from temperature minus error to temperature plus error: at 0.5 s from 21.421999
  // to 21.422299. Band and curve name line colour 1 outright, as gnuplot would otherwise give each
  // plot the next colour.
  EXPECT_TRUE(Has(gp, "plot $thermometer1 using 1:($2-$3):($2+$3) with filledcurves linecolor 1 "
                      "fillstyle transparent solid 0.3 noborder title 'TH1 on R1 error estimate'"))
      << gp;
  EXPECT_TRUE(Has(gp, "$thermometer1 using 1:2 with lines linecolor 1 linewidth 2 title 'TH1 on R1'"))
      << gp;
  // A band a fraction of a pixel wide is drawn again on the right axis.
  EXPECT_TRUE(Has(gp, "set y2label 'error estimate (K)'\n")) << gp;
  EXPECT_TRUE(Has(gp, "$thermometer1 using 1:3 axes x1y2 with filledcurves x1 linecolor 1 fillstyle transparent "
                      "pattern 4 border title 'TH1 on R1 error estimate (K, right axis)'"))
      << gp;
  t.withErrors = false;
  gp = GnuplotText("h", "h", t, {"TH1 on R1"}, 20);
  EXPECT_FALSE(Has(gp, "filledcurves")) << gp;
  // The right axis must go with the band, or an empty scale would remain.
  EXPECT_FALSE(Has(gp, "y2")) << gp;
  EXPECT_TRUE(Has(gp, "$thermometer1 << EOD\n0.000000 20.000000\n0.500000 21.422149\n")) << gp;
}

TEST(NetlistOutput, TableHasARowPerDisplayTime) {
  const std::vector<std::string> lines = TableLines(MakeTable({"TH1"}, {kRising}));
  // One header and two readings; fatal, since the lines are indexed next.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "      time (s)   temperature (C)");
  EXPECT_EQ(lines[1], "         0.500           21.4221");
}

}  // namespace

// Every way a file may not be written is told, naming the path, and leaves
// no file that could pass for the readings.
struct WriteCase {
  // The end of the test's name, so letters and digits only.
  const char* what;
  std::wstring path;
  std::string told;  // what the message holds after the path
};

class OutputWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(OutputWrites, AFileThatCannotBeWrittenIsToldByItsPath) {
  const WriteCase& c = GetParam();
  // 65536 bytes, so that a device which opens but takes no data has a sizeable write to fail on.
  const std::string e = WriteTextFile(c.path, std::string(1 << 16, 'x'));
  // rfind with position 0 looks only at the start of the text, so this checks a prefix: anything
  // but 0 means the message does not begin with the path.
  EXPECT_EQ(e.rfind("cannot write " + Narrow(c.path) + ": ", 0), 0u) << e;
  EXPECT_TRUE(Has(e, c.told)) << e;
}

// "ermission denied" leaves out the first letter so that the check holds whether or not it is a
// capital. Wine maps drive Z: to the Unix root, which is how the last path reaches the full
// device.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputWrites,
    ::testing::Values(WriteCase{"nofolder", L"no_such_folder\\x.csv", "No such file or directory"},
                      WriteCase{"folder", L".", "ermission denied"},
                      // Unix's full device: the open succeeds, the writes do not.
                      WriteCase{"fulldisk", L"Z:\\dev\\full", "No space left on device"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(OutputWrites, AReadOnlyFileIsToldAndKept) {
  const std::wstring path = L"netlist_output_readonly.csv";
  // A run that stopped halfway may have left the file read-only, and the first write would then
  // fail. The result is ignored because the file need not exist.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_EQ(WriteTextFile(path, "time_s\n"), "");
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string e = WriteTextFile(path, "time_s,temperature_C\n");
  // Made writable before the check and the deletion, since DeleteFileW refuses a read-only file.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(e.rfind("cannot write netlist_output_readonly.csv: ", 0), 0u) << e;
  DeleteFileW(path.c_str());
}

TEST(OutputWrites, AGoodFileIsWrittenWhole) {
  const std::wstring path = L"netlist_output_whole.csv";
  const std::string text(100000, 'y');
  ASSERT_EQ(WriteTextFile(path, text), "");
  // Binary mode, so that the bytes are compared as they lie on disk, without translation of line
  // ends.
  std::FILE* f = _wfopen(path.c_str(), L"rb");
  ASSERT_NE(f, nullptr);
  // Twice the length of the text: a file written too long is then noticed too, not cut to the
  // expected size. The resize after reading keeps just the bytes read.
  std::string back(200000, '\0');
  back.resize(std::fread(back.data(), 1, back.size(), f));
  // Closed before the deletion, because Windows does not delete a file that is held open this way.
  std::fclose(f);
  DeleteFileW(path.c_str());
  EXPECT_EQ(back, text);
}
