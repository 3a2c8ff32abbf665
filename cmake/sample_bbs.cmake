# The sample BBS list: data/bbs.csv built into sample/bbs.dat by kestriad-bbs.
set(sample_bbs ${CMAKE_BINARY_DIR}/sample/bbs.dat)
add_custom_command(
  OUTPUT ${sample_bbs}
  COMMAND kestriad-bbs from-csv ${CMAKE_SOURCE_DIR}/data/bbs.csv -o ${sample_bbs}
  DEPENDS kestriad-bbs ${CMAKE_SOURCE_DIR}/data/bbs.csv
  COMMENT "Building sample/bbs.dat from data/bbs.csv"
  VERBATIM)
add_custom_target(sample_bbs ALL DEPENDS ${sample_bbs})
