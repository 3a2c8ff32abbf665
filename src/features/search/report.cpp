// The report writer.
#include "features/search/report.h"

#include "console/files/printer.h"
#include "console/files/text_file.h"
#include "features/search/list_row.h"
#include "features/search/match.h"
#include "features/search/search_options.h"
#include "services/header_notice.h"

namespace search {

// Walks bbs.dat itself through scan_matches instead of using result_list, so rows follow file
// order, not the name sort. The callback formats each row while record_buffer still holds that
// match, and counter numbers the rows from 1.
void write_report() {
  const bool to_printer = search_options.report_to == 1;
  console::TextWriter out =
      to_printer ? console::open_printer()
                 : console::TextWriter(report_file, console::TextWriter::Mode::replace);
  if (!out.is_open()) return;

  out.print("%s\n\n", services::header_notice);
  out.write("                            CUSTOM BBS LISTING:\n");
  out.write("###  BBS Name              BBS Number AC  Software           Flags   P Baud\n");
  int counter = 0;
  scan_matches([&](int) { out.write(list_row(++counter, RowEnd::report)); });
  out.write("Flags Key:  A-Adult E-I.Net Email I-Full I.Net G-Doom Games P-Pay(Y,N,Donation)\n");
  // The form feed makes the printer eject the last page; results.txt gets none.
  if (to_printer) out.write("\f");
  out.close();
}

}  // namespace search
