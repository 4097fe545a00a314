# rsvg-convert, librsvg's command that draws an SVG as PNG: RsvgConvert_EXECUTABLE.
find_program(RsvgConvert_EXECUTABLE rsvg-convert)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(RsvgConvert REQUIRED_VARS RsvgConvert_EXECUTABLE)
mark_as_advanced(RsvgConvert_EXECUTABLE)
