/*
 * Finds one window's run in the host's journal by the text of its lines. A line is split into its
 * stamped time and the rest, the rest is matched against the window's caption, and what remains is
 * read as a probe's value or taken as the message of the run's end. No state is kept between
 * calls, so the same tests serve a whole journal or a single line.
 */
#include "sim/netlist/netlist_run_journal.h"

#include <cwchar>
#include <cwctype>

#include "sim/netlist/netlist_run.h"

namespace {

constexpr wchar_t kPointHead[] = L"0132;Pradelin.dll;";
constexpr wchar_t kEndHead[] = L"0101;Pradelin.dll;";
constexpr LPARAM kEndKind = 3;

}  // namespace

bool SplitPointLine(const std::wstring& line, double* time, std::wstring* rest) {
  const size_t head = std::wcslen(kPointHead);
  if (line.rfind(kPointHead, 0) != 0) return false;
  // The first star after the head ends the time; later ones stay in the rest.
  const size_t star = line.find(L'*', head);
  if (star == std::wstring::npos) return false;
  // hh:mm:ss:uuuuuu, whatever the separators; hours may run past 99.
  if (!TimeTextSeconds(line.substr(head, star - head), time)) return false;
  *rest = line.substr(star + 1);
  return true;
}

std::vector<RunPointLine> RunPointLines(const std::vector<JournalLine>& journal,
                                        const std::wstring& caption) {
  std::vector<RunPointLine> lines;
  // With the colon in the match, caption "T1" does not take the lines of "T10".
  const std::wstring prefix = caption + L":";
  for (size_t i = 0; i < journal.size(); ++i) {
    double t = 0;
    std::wstring rest;
    if (!SplitPointLine(journal[i].text, &t, &rest) || rest.rfind(prefix, 0) != 0) continue;
    lines.push_back({i, t, rest.substr(prefix.size())});
  }
  return lines;
}

bool ProbeReading(const std::wstring& message, std::wstring* element, double* celsius) {
  const size_t space = message.find(L' ');
  if (space == 0 || space == std::wstring::npos) return false;
  const wchar_t* value = message.c_str() + space + 1;
  // wcstod alone would also skip blanks and read a bare "inf" or "nan", so the first character is
  // checked before it.
  if (!std::iswdigit(*value) && *value != L'-' && *value != L'+') return false;
  wchar_t* after = nullptr;
  const double v = std::wcstod(value, &after);
  if (after == value) return false;
  // The unit closes the piece; the clock follows it after a space.
  const std::wstring_view tail(after);
  // "R1 25.5 C 1:10:00 PM" leaves " C 1:10:00 PM" here and passes; "R1 25.5 Cx" does not.
  if (!(tail == L" C" || tail.rfind(L" C ", 0) == 0)) return false;
  if (element) *element = message.substr(0, space);
  *celsius = v;
  return true;
}

std::wstring EndLineMessage(const std::vector<JournalLine>& journal, const std::wstring& caption,
                            const std::wstring& endStatus) {
  if (endStatus.empty()) return {};
  const std::vector<RunPointLine> lines = RunPointLines(journal, caption);
  if (lines.empty()) return {};
  // Nothing of the run follows its end line: the message it sent is the
  // run's last point line.
  const std::wstring endLine = kEndHead + endStatus;
  // Goes back from the journal's end to the line just after the last point line: with 10 lines and
  // that one at index 7, it tests 9, then 8.
  for (size_t i = journal.size(); i-- > lines.back().index + 1;)
    if (journal[i].kind == kEndKind && journal[i].text == endLine) return lines.back().message;
  return {};
}

bool IsEndText(const std::wstring& message, const std::wstring& text) {
  if (text.empty() || message.rfind(text, 0) != 0) return false;
  // The text must end at a space or at the message's end, so a longer word that merely begins with
  // it does not match.
  return message.size() == text.size() || message[text.size()] == L' ';
}

bool EndLineStatus(const JournalLine& line, std::wstring* status) {
  const size_t head = std::wcslen(kEndHead);
  if (line.kind != kEndKind || line.text.rfind(kEndHead, 0) != 0) return false;
  *status = line.text.substr(head);
  return true;
}
