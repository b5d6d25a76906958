# Precompiled headers, shared by every target of a kind.
#
# A unit of the unity build spends seconds reading the same Qt, standard library and GoogleTest
# headers (about 3 s for QtCore and the standard library, 5 to 7 s with the widgets and
# GoogleTest). Here those headers are read once per kind of target, into a precompiled header
# that every unit of that kind loads instead (in about a third of the time). Loading takes
# time by its size, so it holds only what most units read: the JSON library (100 MB
# precompiled, read by one unit in eight) and GoogleTest's mocks (read by none) stay out.
#   core           the libraries, tools and benchmarks that use QtCore (and maybe QtGui)
#   widgets        those that use the widgets
#   tests          the GoogleTest programs
#   tests_widgets  the GoogleTest programs that use the widgets
# GCC uses a precompiled header only where every macro defined on the command line that made
# it is defined the same way, and no macro it reads is defined otherwise; so each kind's header
# is made by a target of its own that defines only what every target of that kind defines
# (Qt's test library, whose macros name each test's own folder, stays out of it). A unit for
# which it cannot be used reads the headers itself, as before: the build stays correct, only
# slower, and GCC says so (-Winvalid-pch).
#
# The files keep their own includes: each still compiles without any of this (see
# scripts/check-headers, which compiles every header alone).

option(CADENZO_PRECOMPILED_HEADERS "Share precompiled Qt, standard library and GoogleTest headers" ON)
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CADENZO_FUZZ)
  # Clang refuses a precompiled header made with other macros instead of passing over it.
  set(CADENZO_PRECOMPILED_HEADERS OFF)
endif()

set(CADENZO_PCH_CORE
  <algorithm> <array> <atomic> <chrono> <cstdint> <functional> <map> <memory> <mutex>
  <optional> <set> <string> <unordered_map> <utility> <variant> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QSet>
  <QString> <QStringList> <QTimer> <QVariant>)
set(CADENZO_PCH_WIDGETS
  <QApplication> <QBoxLayout> <QLabel> <QPainter> <QPushButton> <QWidget>)
set(CADENZO_PCH_TESTS
  <gtest/gtest.h>)

# cadenzo_precompiled_kind(<kind> LINKS <libraries> HEADERS <headers>)
# The target that makes the precompiled header of <kind>, compiled with the flags of the
# folder it is called from and the macros of <libraries> only.
function(cadenzo_precompiled_kind kind)
  if(NOT CADENZO_PRECOMPILED_HEADERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LINKS;HEADERS" ${ARGN})
  add_library(cadenzo_pch_${kind} OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled_anchor.cpp)
  target_link_libraries(cadenzo_pch_${kind} PRIVATE ${ARG_LINKS})
  target_precompile_headers(cadenzo_pch_${kind} PRIVATE ${ARG_HEADERS})
  set_target_properties(cadenzo_pch_${kind} PROPERTIES UNITY_BUILD OFF)
endfunction()

# Whether `target` links `wanted`, directly or through the libraries it links.
function(cadenzo_links target wanted result)
  set(seen)
  set(todo ${target})
  set(found FALSE)
  while(todo)
    list(POP_FRONT todo current)
    if(current IN_LIST seen OR current MATCHES "^\\$<" OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    get_target_property(type ${current} TYPE)
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${current} LINK_LIBRARIES)
      if(own)
        list(APPEND links ${own})
      endif()
    endif()
    foreach(link IN LISTS links)
      # $<LINK_ONLY:name> still brings the library's own macros.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link)
        list(APPEND todo ${link})
      endif()
    endforeach()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# Every target of the folder `dir` and its subfolders: the first kind's precompiled header
# that it can use.
function(cadenzo_use_precompiled_headers dir)
  if(NOT CADENZO_PRECOMPILED_HEADERS)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR target MATCHES "^cadenzo_pch_")
      continue()
    endif()
    cadenzo_links(${target} Qt6::Core qt)
    if(NOT qt)
      continue()
    endif()
    cadenzo_links(${target} Qt6::Widgets widgets)
    set(kind core)
    if(widgets)
      set(kind widgets)
    endif()
    cadenzo_links(${target} GTest::gtest gtest)
    if(gtest AND TARGET cadenzo_pch_tests)
      set(kind tests)
      if(widgets)
        set(kind tests_widgets)
      endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM cadenzo_pch_${kind})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    cadenzo_use_precompiled_headers(${subdir})
  endforeach()
endfunction()
