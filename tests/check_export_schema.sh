#!/bin/bash
# The JSON export of the sample list, every record included, holds to the schema in
# docs/; so does the export of a record file of odd codes. Without Python's jsonschema
# it fails, or is skipped (77) where the machine cannot have it (missing_tool.sh).
# Usage: check_export_schema.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2
source "$source_dir/tests/missing_tool.sh"
python3 -c 'import jsonschema' 2>/dev/null || missing_tool python3-jsonschema "no python3 jsonschema"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tool=$build_dir/kestriad-bbs
"$tool" export "$build_dir/sample/bbs.dat" --format json --all -o "$work/sample.json"
# Two records of codes out of range, text without its 0 bytes and control bytes.
python3 - "$work/odd.dat" <<'PY'
import sys
record = bytearray(b"N" * 60) + bytes([7]) + b"5\r\n" * 6 + b"55" + bytes([200, 9, 9, 9, 9, 9, 0, 9]) \
    + bytes(5) + b"\x1b" * 80
assert len(record) == 174
open(sys.argv[1], "wb").write(bytes(record) + bytes(174))
PY
"$tool" export "$work/odd.dat" --format json --all -o "$work/odd.json"
python3 - "$source_dir/docs/bbs-export.schema.json" "$work/sample.json" "$work/odd.json" <<'PY'
import json, sys, jsonschema
schema = json.load(open(sys.argv[1]))
jsonschema.Draft202012Validator.check_schema(schema)
for path in sys.argv[2:]:
    boards = json.load(open(path, encoding="utf-8"))
    jsonschema.validate(boards, schema, cls=jsonschema.Draft202012Validator)
    print(f"{path}: {len(boards)} boards valid")
PY
