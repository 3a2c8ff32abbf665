# The sample article file: the section sources of data/articles, packed by kestriad-dat
# in the order data/articles/order.list gives, into sample/KESTRIAD.DAT.
set(articles_dir ${CMAKE_SOURCE_DIR}/data/articles)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${articles_dir}/order.list)
file(STRINGS ${articles_dir}/order.list article_names REGEX "^[^#]")
set(article_sources "")
foreach(name ${article_names})
  list(APPEND article_sources ${articles_dir}/${name})
endforeach()
set(sample_articles ${CMAKE_BINARY_DIR}/sample/KESTRIAD.DAT)
add_custom_command(
  OUTPUT ${sample_articles}
  COMMAND kestriad-dat pack ${article_sources} -o ${sample_articles}
  DEPENDS kestriad-dat ${article_sources} ${articles_dir}/order.list
  COMMENT "Packing sample/KESTRIAD.DAT from data/articles"
  VERBATIM)
add_custom_target(sample_articles ALL DEPENDS ${sample_articles})
