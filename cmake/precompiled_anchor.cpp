// The one source of each target that makes a precompiled header (cmake/Precompiled.cmake):
// a target needs a source to compile the header with.
