# tb_publish_headers(TARGET SCOPE HEADER...): the target's headers (paths from the project root)
# become visible as "folder/name.h" through a directory of links in the build tree that holds
# those headers alone. Code sees the headers of the targets it links and nothing else. PRIVATE
# headers get a directory of their own, seen by the target's own sources only.
function(tb_publish_headers target scope)
  if(scope STREQUAL "PRIVATE")
    set(root ${CMAKE_BINARY_DIR}/include-private/${target})
  else()
    set(root ${CMAKE_BINARY_DIR}/include/${target})
  endif()
  foreach(header IN LISTS ARGN)
    get_filename_component(dir ${root}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${root}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# tb_publish_folder(TARGET SCOPE FOLDER): every header under FOLDER, for tools at the top of the
# stack whose folders nothing else builds on.
function(tb_publish_folder target scope folder)
  file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  tb_publish_headers(${target} ${scope} ${headers})
endfunction()
