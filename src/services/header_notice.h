// The one-line rights notice that heads every article printout and every report.
#pragma once

namespace services {

constexpr int header_notice_length = 61;
extern char header_notice[header_notice_length + 1];

// Start-up fills the notice once, one character at a time.
void fill_header_notice();
// Empties it again, as it is before start-up.
void reset_header_notice();

}  // namespace services
