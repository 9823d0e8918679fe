/*
 * Shapes thermometer readings for output and writes text to disk. MakeTable merges the
 * thermometers' columns into rows keyed by time, and keeps the columns as well. CsvText and
 * TableLines walk the rows, while GnuplotText walks the columns, since each curve is a data block
 * of its own. These three only return text; WriteTextFile puts a finished text on disk and reports
 * a failure as a message.
 */
#include "sim/netlist/netlist_output.h"

#include <windows.h>

#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/text.h"

namespace {

std::string Fixed(double v, int decimals) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

// 0.0012345 gives "0.00123", and 1234.5 gives "1.23e+03".
std::string Significant(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.3g", v);
  return b;
}

// A gnuplot string in single quotes, where only a quote needs doubling.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

// errno may still be 0 after a failed step, and strerror(0) would then report no error.
std::string Reason(int error) { return error ? std::strerror(error) : "the write failed"; }

}  // namespace

ReadingTable MakeTable(const std::vector<std::string>& names,
                       const std::vector<std::vector<NetReading>>& columns) {
  ReadingTable t;
  t.names = names;
  t.columns = columns;
  // One column per name: a missing one is added empty, a surplus one is dropped.
  t.columns.resize(names.size());
  for (size_t k = 0; k < t.columns.size(); ++k)
    for (const NetReading& r : t.columns[k]) {
      // The first reading with this time makes the row, and the map keeps rows in time order. With
      // TH1 read at 1 s and 2 s but TH2 only at 1 s, the row for 2 s has an empty second cell.
      // Times must be equal as doubles to share a row.
      std::vector<std::optional<double>>& row = t.rows[r.time];
      row.resize(t.columns.size());
      row[k] = r.celsius;
      std::vector<std::optional<double>>& err = t.errors[r.time];
      err.resize(t.columns.size());
      // A negative errorK means no estimate, as in readings taken from the journal.
      if (r.errorK >= 0) err[k] = r.errorK;
    }
  return t;
}

bool ErrorsTold(const ReadingTable& t) {
  if (!t.withErrors) return false;
  for (const auto& [time, row] : t.errors)
    for (const std::optional<double>& e : row)
      if (e) return true;
  return false;
}

std::string CsvText(const ReadingTable& t) {
  // Settled once for the whole table, so that the header and the rows agree on the error columns.
  const bool errors = ErrorsTold(t);
  std::string s = "time_s";
  if (t.names.size() == 1) s += errors ? ",temperature_C,temperature_err_K" : ",temperature_C";
  else
    for (const std::string& n : t.names) s += "," + n + "_C" + (errors ? "," + n + "_err_K" : "");
  s += "\n";
  for (const auto& [time, row] : t.rows) {
    s += Fixed(time, 6);
    const auto err = t.errors.find(time);
    for (size_t k = 0; k < row.size(); ++k) {
      s += "," + (row[k] ? Fixed(*row[k], 6) : std::string());
      if (!errors) continue;
      const bool told = err != t.errors.end() && k < err->second.size() && err->second[k];
      // An absent estimate still gets its comma, so later fields keep their column.
      s += "," + (told ? Significant(*err->second[k]) : std::string());
    }
    s += "\n";
  }
  return s;
}

std::string GnuplotText(const std::string& name, const std::string& title, const ReadingTable& t,
                        const std::vector<std::string>& labels, double ambient) {
  std::string s = "set terminal pngcairo size 900,540 font 'sans,11' noenhanced\n"
                  "set output " + Quoted(name + "-plot.png") + "\n"
                  "set title " + Quoted(title) + "\n"
                  "set xlabel 'simulated time (s)'\n"
                  "set ylabel 'temperature (deg C)'\n"
                  "set grid\n"
                  "set key bottom right\n";
  // Kept apart from `s` because the data blocks must be defined before the plot command that names
  // them, and `estimates` apart from `plot` so that they are drawn after all the curves.
  std::string plot, estimates;
  for (size_t k = 0; k < t.columns.size(); ++k) {
    // A thermometer without readings gets neither block nor curve; the others keep the numbers of
    // their columns.
    if (t.columns[k].empty()) continue;
    const std::string block = "$thermometer" + std::to_string(k + 1);
    bool told = false;
    for (const NetReading& r : t.columns[k]) told = told || r.errorK >= 0;
    told = told && t.withErrors;
    // A third column for the error estimate; the start, at rest, has none.
    s += block + " << EOD\n" + Fixed(0, 6) + " " + Fixed(ambient, 6) + (told ? " 0\n" : "\n");
    for (const NetReading& r : t.columns[k])
      s += Fixed(r.time, 6) + " " + Fixed(r.celsius, 6) +
           (told ? " " + (r.errorK >= 0 ? Significant(r.errorK) : std::string("0")) : std::string()) + "\n";
    s += "EOD\n";
    const std::string style = t.columns[k].size() == 1 ? "linespoints pointtype 7 pointsize 1.5" : "lines";
    const std::string label = k < labels.size() ? labels[k] : t.names[k];
    const std::string sep = plot.empty() ? "plot " : ", \\\n     ";
    if (told) {
      // The band first, so that the curve is drawn over it.
      plot += sep + block + " using 1:($2-$3):($2+$3) with filledcurves linecolor " +
              std::to_string(k + 1) + " fillstyle transparent solid 0.3 noborder title " +
              Quoted(label + " error estimate");
      plot += ", \\\n     " + block + " using 1:2 with " + style + " linecolor " +
              std::to_string(k + 1) + " linewidth 2 title " + Quoted(label);
      // The band is as wide as the estimate, often a fraction of a pixel: the
      // estimate itself is drawn too, on a scale of its own.
      estimates += ", \\\n     " + block + " using 1:3 axes x1y2 with filledcurves x1 linecolor " +
                   std::to_string(k + 1) + " fillstyle transparent pattern 4 border title " +
                   Quoted(label + " error estimate (K, right axis)");
    } else {
      plot += sep + block + " using 1:2 with " + style + " linewidth 2 title " + Quoted(label);
    }
  }
  if (!estimates.empty())
    s += "set y2label 'error estimate (K)'\n"
         "set ytics nomirror\n"
         "set y2tics\n"
         "set y2range [0:*]\n";
  return s + plot + estimates + "\n";
}

std::string WriteTextFile(const std::wstring& path, const std::string& text) {
  const std::string named = "cannot write " + Narrow(path) + ": ";
  // Windows refuses to open such a file for writing; a process with the
  // rights to override it (Wine under root) must not overwrite it either.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a file that does not
  // exist yet would pass for read-only.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return named + "the file is read-only";
  errno = 0;
  std::FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return named + Reason(errno);
  // Only a file on a disk is removed after a failure, never a device.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  const bool onDisk = handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Saved at each step, since the flush and the close may change errno; the message below must
  // give the reason of the first step that failed.
  const int writeErrno = errno;
  const bool flushed = written && std::fflush(f) == 0;
  const int flushErrno = errno;
  // Closed even after a failed write, and before the delete, which the open handle would block.
  const bool closed = std::fclose(f) == 0;
  if (written && flushed && closed) return "";
  if (onDisk) DeleteFileW(path.c_str());
  return named + Reason(!written ? writeErrno : !flushed ? flushErrno : errno);
}

std::vector<std::string> TableLines(const ReadingTable& t) {
  std::vector<std::string> lines;
  std::string head = "      time (s)";
  for (const std::string& n : t.names) {
    const std::string h = t.names.size() == 1 ? "temperature (C)" : n + " (C)";
    // Pads each heading to the 18 characters of a cell below: "TH1 (C)" has 7 and gets 11 blanks.
    // From 16 characters on it gets 2, so a longer name pushes the headings after it to the right.
    head += std::string(h.size() < 16 ? 18 - h.size() : 2, ' ') + h;
  }
  lines.push_back(head);
  for (const auto& [time, row] : t.rows) {
    char cell[64];
    std::snprintf(cell, sizeof cell, "%14.3f", time);
    std::string line = cell;
    for (const std::optional<double>& v : row) {
      if (v) std::snprintf(cell, sizeof cell, "  %16.4f", *v);
      else std::snprintf(cell, sizeof cell, "  %16s", "");
      line += cell;
    }
    lines.push_back(line);
  }
  return lines;
}
