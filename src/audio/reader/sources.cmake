# The read dispatch on top of every container reader: detection, then the container's reader.
cadenzo_library(cadenzo_audio_reader
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/container_detection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tag_reader.cpp
  DEPS
    cadenzo_audio_reader_core
    cadenzo_audio_reader_mpeg
    cadenzo_audio_reader_riff
    cadenzo_audio_reader_flac
    cadenzo_audio_reader_media)
