// What the netlist host reads in the journal of a run. A run's point lines
// are "0132;Pradelin.dll;<time>*<caption>:<message> <clock>"; its probes'
// readings are among them, and so is the message its end sent, followed by
// the end line "0101;Pradelin.dll;<the window's end status>" of kind 3.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/journal_buffers.h"

struct RunPointLine {
  size_t index = 0;     // in the journal
  double time = 0;      // simulated seconds, as stamped
  std::wstring message; // after "<caption>:", clock included
};

// A point line's time and the text after its "*"; false for other lines.
bool SplitPointLine(const std::wstring& line, double* time, std::wstring* rest);

// The point lines of the window captioned `caption`, in journal order.
std::vector<RunPointLine> RunPointLines(const std::vector<JournalLine>& journal,
                                        const std::wstring& caption);

// A probe's reading: "<element> <value> C", then the clock or nothing.
bool ProbeReading(const std::wstring& message, std::wstring* element, double* celsius);

// The message the run's end sent: the window's last point line, when the
// end line of `endStatus` follows it. Empty when the run sent no end with
// the journal on (or `endStatus` is empty).
std::wstring EndLineMessage(const std::vector<JournalLine>& journal, const std::wstring& caption,
                            const std::wstring& endStatus);

// An end line "0101;Pradelin.dll;<status>" of kind 3, and its status.
bool EndLineStatus(const JournalLine& line, std::wstring* status);

// `message` is the end text `text` followed by the clock.
bool IsEndText(const std::wstring& message, const std::wstring& text);
