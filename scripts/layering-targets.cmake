# Writes what the layering check needs to know about every target of the build, once the
# whole project is configured: its folder, its sources and the targets it links directly.
# One line per target: name | source folder | sources | linked libraries (lists joined by ";").

function(cadenzo_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    cadenzo_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(cadenzo_write_layering_targets file)
  cadenzo_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(lines "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT sources)
      set(sources "")
    endif()
    if(NOT links)
      set(links "")
    endif()
    string(APPEND lines "${target}|${folder}|${sources}|${links}\n")
  endforeach()
  file(WRITE ${file} "${lines}")
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL cadenzo_write_layering_targets ${PROJECT_BINARY_DIR}/layering-targets.txt)
