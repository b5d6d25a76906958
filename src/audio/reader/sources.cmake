# The read dispatch on top of every container reader: detection, then the container's reader.
set(reader_deps cadenzo_audio_reader_core)
set(reader_definitions)
foreach(format mpeg riff flac media)
  if(TARGET cadenzo_audio_reader_${format})
    list(APPEND reader_deps cadenzo_audio_reader_${format})
    string(TOUPPER ${format} upper)
    list(APPEND reader_definitions CADENZO_READER_HAS_${upper}=1)
  endif()
endforeach()
cadenzo_library(cadenzo_audio_reader
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/container_detection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tag_reader.cpp
  DEPS ${reader_deps})
target_compile_definitions(cadenzo_audio_reader PRIVATE ${reader_definitions})
