# Where an installation puts each file, and the sample's place relative to the program
# so that an unpacked or relocated installation still finds it.
set(sample_install_dir ${CMAKE_INSTALL_DATADIR}/kestriad/sample)
file(RELATIVE_PATH sample_from_binary ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/kestriad/sample)
target_compile_definitions(kestriad_program PRIVATE
  KESTRIAD_SAMPLE_FROM_BINARY="${sample_from_binary}"
  KESTRIAD_SAMPLE_INSTALLED="${CMAKE_INSTALL_FULL_DATADIR}/kestriad/sample")

set(sources_install_dir ${CMAKE_INSTALL_DATADIR}/kestriad/sources)
# Where Debian's bash-completion looks for a command's completion: a file named for it.
set(completions_install_dir ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
set(man_install_dir ${CMAKE_INSTALL_MANDIR}/man1)
# systemd looks for a package's units in lib/systemd/system of its prefix.
set(unit_install_dir lib/systemd/system)

# The folders an installation puts files in. The install notes those of them, and of
# their parents, that are not there yet; uninstall removes the noted ones once they are
# empty, and never a folder that was there before.
set(install_folders ${CMAKE_INSTALL_BINDIR} ${sample_install_dir} ${sources_install_dir}/articles
    ${CMAKE_INSTALL_DOCDIR}/screens ${man_install_dir} ${completions_install_dir}
    ${unit_install_dir})
# Lintian's notes on what the package holds on purpose go where Debian's tools look for
# them, in an installation for /usr alone: the package's. The prefix is the install's
# own (cmake --install --prefix may give another than the build's).
set(lintian_install_dir ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
set(for_usr_alone "CMAKE_INSTALL_PREFIX STREQUAL \"/usr\"")
set(made_folders_note ${CMAKE_BINARY_DIR}/install_folders.txt)
install(CODE "
  set(made \"\")
  if(EXISTS \"${made_folders_note}\")
    file(STRINGS \"${made_folders_note}\" made)
  endif()
  set(folders ${install_folders})
  if(${for_usr_alone})
    list(APPEND folders ${lintian_install_dir})
  endif()
  foreach(folder \${folders})
    cmake_path(APPEND CMAKE_INSTALL_PREFIX \${folder} OUTPUT_VARIABLE path)
    set(path \"\$ENV{DESTDIR}\${path}\")
    cmake_path(NORMAL_PATH path)
    while(NOT EXISTS \"\${path}\" AND NOT path STREQUAL \"\")
      string(REGEX REPLACE \"/+$\" \"\" path \"\${path}\")
      list(APPEND made \"\${path}\")
      cmake_path(GET path PARENT_PATH path)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES made)
  list(JOIN made \"\\n\" made)
  file(WRITE \"${made_folders_note}\" \"\${made}\\n\")
")

install(TARGETS kestriad kestriad-dat kestriad-bbs RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${sample_articles} ${sample_bbs} DESTINATION ${sample_install_dir})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/articles DESTINATION ${sources_install_dir})
install(FILES ${CMAKE_SOURCE_DIR}/data/bbs.csv DESTINATION ${sources_install_dir})
# One completion serves the three programs; each reads its words from its program's --help.
foreach(program kestriad kestriad-dat kestriad-bbs)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/kestriad.bash-completion
          DESTINATION ${completions_install_dir} RENAME ${program})
endforeach()
install(CODE "
  if(${for_usr_alone})
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${lintian_install_dir}\" TYPE FILE
         RENAME kestriad FILES \"${CMAKE_SOURCE_DIR}/packaging/lintian-overrides\")
  endif()
")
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
# What a sysop needs beside the man pages: serving the guide on the web, the installation
# tree and the package, and the schema of kestriad-bbs's JSON export.
install(FILES ${CMAKE_SOURCE_DIR}/docs/web.md ${CMAKE_SOURCE_DIR}/docs/packaging.md
        ${CMAKE_SOURCE_DIR}/docs/bbs-export.schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR})
# web.md shows the page in this picture, beside it as in docs/.
install(FILES ${CMAKE_SOURCE_DIR}/docs/screens/web.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/screens)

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
install(FILES ${compressed_pages} DESTINATION ${man_install_dir})

# The uninstall step removes exactly what the last install wrote, and the folders it made.
configure_file(${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake.in ${CMAKE_BINARY_DIR}/uninstall.cmake @ONLY)
add_custom_target(uninstall COMMAND ${CMAKE_COMMAND} -P ${CMAKE_BINARY_DIR}/uninstall.cmake)

# The web server's systemd unit, with this installation's paths.
set(KESTRIAD_BINARY ${CMAKE_INSTALL_FULL_BINDIR}/kestriad)
set(KESTRIAD_SAMPLE_DIR ${CMAKE_INSTALL_FULL_DATADIR}/kestriad/sample)
configure_file(${CMAKE_SOURCE_DIR}/packaging/kestriad-web.service.in
               ${CMAKE_BINARY_DIR}/packaging/kestriad-web.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/kestriad-web.service DESTINATION ${unit_install_dir})
