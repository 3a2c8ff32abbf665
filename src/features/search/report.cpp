// The report writer.
#include "features/search/report.h"

#include "console/files/printer.h"
#include "console/files/text_file.h"
#include "features/search/list_row.h"
#include "features/search/match.h"
#include "services/header_notice.h"

namespace search {

std::string report_text(const SearchOptions& options, std::span<const BbsRecord> records,
                        ReportTo to) {
  std::string text = services::header_notice;
  text += "\n\n";
  text += "                            CUSTOM BBS LISTING:\n";
  text += "###  BBS Name              BBS Number AC  Software           Flags   P Baud\n";
  const Matches found = find_matches(options, records);
  for (int p = 0; p < found.count(); ++p) {
    text += list_row(found.record_at(p), p + 1, RowEnd::report);
  }
  text += "Flags Key:  A-Adult E-I.Net Email I-Full I.Net G-Doom Games P-Pay(Y,N,Donation)\n";
  if (to == ReportTo::printer) text += "\f";
  return text;
}

void write_report() {
  const ReportTo to = search_options.report_to == 1 ? ReportTo::printer : ReportTo::file;
  console::TextWriter out =
      to == ReportTo::printer
          ? console::open_printer()
          : console::TextWriter(report_file, console::TextWriter::Mode::replace);
  if (!out.is_open()) return;
  out.write(report_text(search_options, read_record_file(record_file_path()), to));
  // A report that could not be written whole is met silently, as one that cannot be
  // opened: the search screen is drawn again as after any FIND. A results.txt that fell
  // short is not put in place.
  static_cast<void>(out.close());
}

}  // namespace search
