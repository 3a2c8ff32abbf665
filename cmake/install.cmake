# Where an installation puts each file, and the sample's place relative to the program
# so that an unpacked or relocated installation still finds it.
set(sample_install_dir ${CMAKE_INSTALL_DATADIR}/kestriad/sample)
file(RELATIVE_PATH sample_from_binary ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/kestriad/sample)
target_compile_definitions(kestriad_program PRIVATE
  KESTRIAD_SAMPLE_FROM_BINARY="${sample_from_binary}"
  KESTRIAD_SAMPLE_INSTALLED="${CMAKE_INSTALL_FULL_DATADIR}/kestriad/sample")

install(TARGETS kestriad kestriad-dat kestriad-bbs RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${sample_articles} ${sample_bbs} DESTINATION ${sample_install_dir})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/articles DESTINATION ${CMAKE_INSTALL_DATADIR}/kestriad/sources)
install(FILES ${CMAKE_SOURCE_DIR}/data/bbs.csv DESTINATION ${CMAKE_INSTALL_DATADIR}/kestriad/sources)
# Debian wants a changelog beside the copyright; its version and maintainer are the
# project's and the package's own.
set(changelog ${CMAKE_BINARY_DIR}/doc/changelog)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${changelog} @ONLY)
add_custom_command(
  OUTPUT ${changelog}.gz
  COMMAND gzip -9nc ${changelog} > ${changelog}.gz
  DEPENDS ${changelog})
add_custom_target(debian_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
        ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Man pages go compressed, as Debian keeps them; every page of man/ joins by itself.
file(GLOB man_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
set(compressed_pages "")
foreach(page ${man_pages})
  get_filename_component(name ${page} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/man/${name}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9nc ${page} > ${compressed}
    DEPENDS ${page}
    COMMENT "Compressing man/${name}")
  list(APPEND compressed_pages ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The uninstall step removes exactly what the last install wrote.
configure_file(${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake.in ${CMAKE_BINARY_DIR}/uninstall.cmake @ONLY)
add_custom_target(uninstall COMMAND ${CMAKE_COMMAND} -P ${CMAKE_BINARY_DIR}/uninstall.cmake)
