# Writes the web page's fixed files into one C++ source as byte arrays, so the server
# answers from its own memory and no request ever reaches the file system.
# Run as: cmake -DASSETS_DIR=... -DOUTPUT=... -DFILES=a,b,c -P web_assets.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(body "")
set(table "")
set(index 0)
# Each file goes in twice: as it is, and gzip-compressed (under its name and ".gz"), so
# the server compresses nothing while it runs.
set(scratch ${OUTPUT}.gz.d)
file(MAKE_DIRECTORY ${scratch})
foreach(name ${FILES})
  string(MAKE_C_IDENTIFIER "${name}" stem)
  file(ARCHIVE_CREATE OUTPUT ${scratch}/${stem}.gz PATHS ${ASSETS_DIR}/${name} FORMAT raw
       COMPRESSION GZip COMPRESSION_LEVEL 9)
  foreach(entry "${name}" "${name}.gz")
    if(entry STREQUAL name)
      file(READ ${ASSETS_DIR}/${name} bytes HEX)
    else()
      file(READ ${scratch}/${stem}.gz bytes HEX)
    endif()
    string(LENGTH "${bytes}" hex_length)
    math(EXPR size "${hex_length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
    string(APPEND body "const unsigned char file_${index}[${size} + 1] = {\n${bytes}0};\n")
    string(APPEND table "    {\"${entry}\", {reinterpret_cast<const char*>(file_${index}), ${size}}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
endforeach()
file(REMOVE_RECURSE ${scratch})
file(WRITE ${OUTPUT}.part
  "// Generated from src/web/assets by cmake/web_assets.cmake: do not edit.\n"
  "#include \"web/embedded_files.h\"\n\nnamespace web {\nnamespace {\n\n${body}\n}  // namespace\n\n"
  "const EmbeddedFile embedded_files[] = {\n${table}};\n"
  "const std::size_t embedded_file_count = ${index};\n\n}  // namespace web\n")
# Only a changed output is rewritten, so an unchanged page costs no rebuild.
file(COPY_FILE ${OUTPUT}.part ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.part)
