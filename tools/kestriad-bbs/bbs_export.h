// The record file for other programs: JSON with the codes decoded, the CSV form, a
// SyncTERM dialing directory, and name/number lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/search/bbs_record.h"

namespace kestriad_bbs {

enum class ExportFormat { json, csv, lst, phones };

[[nodiscard]] std::optional<ExportFormat> export_format(std::string_view name);

// The boards in file order; listed says which ones the program lists, and only those
// are written unless all is set.
[[nodiscard]] std::string export_boards(const std::vector<search::BbsRecord>& records,
                                        const std::vector<bool>& listed, ExportFormat format,
                                        bool all);

// One board as a JSON object on one line: n is its record number.
[[nodiscard]] std::string json_board(const search::BbsRecord& record, std::size_t n, bool listed);

// text as a JSON string, quotes included.
[[nodiscard]] std::string json_string(std::string_view utf8);

}  // namespace kestriad_bbs
