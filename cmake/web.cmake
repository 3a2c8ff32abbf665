# The web layer: its sources, Boost.Beast and Boost.Asio (header-only, from Debian's
# libboost-dev), and the page's fixed files embedded as a generated source.
find_package(Boost 1.74 REQUIRED)
kestriad_layer(kestriad_web web kestriad_console Boost::boost Threads::Threads)

set(web_asset_names index.html page.js spoken.js page.css favicon.svg xterm/xterm.js xterm/xterm.css
                    xterm/LICENSE)
set(web_asset_files "")
foreach(name ${web_asset_names})
  list(APPEND web_asset_files ${CMAKE_SOURCE_DIR}/src/web/assets/${name})
endforeach()
set(web_assets_source ${CMAKE_BINARY_DIR}/generated/web_assets.cpp)
string(REPLACE ";" "," web_asset_list "${web_asset_names}")
add_custom_command(
  OUTPUT ${web_assets_source}
  COMMAND ${CMAKE_COMMAND} -DASSETS_DIR=${CMAKE_SOURCE_DIR}/src/web/assets
          -DOUTPUT=${web_assets_source} -DFILES=${web_asset_list}
          -P ${CMAKE_SOURCE_DIR}/cmake/web_assets.cmake
  DEPENDS ${web_asset_files} ${CMAKE_SOURCE_DIR}/cmake/web_assets.cmake
  COMMENT "Embedding the web page's files"
  VERBATIM)
target_sources(kestriad_web PRIVATE ${web_assets_source})
