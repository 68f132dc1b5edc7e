# Embeds the Material Icons font and its table of symbol names from the system's font
# package as Qt resources, so the program draws its symbols by name without shipping the
# font in the repository.
set(KELVO_ICON_FONT "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
    CACHE FILEPATH "Material Icons TrueType font")
set(KELVO_ICON_NAMES "/usr/share/fonts-material-design-icons-iconfont/css/material-design-icons.css"
    CACHE FILEPATH "Material Icons style sheet with the symbols' code points")

function(kelvo_add_icon_font target)
  foreach(file IN ITEMS "${KELVO_ICON_FONT}" "${KELVO_ICON_NAMES}")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "${file} not found; run scripts/setup.sh")
    endif()
  endforeach()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/icons")
  configure_file("${KELVO_ICON_FONT}" "${dir}/MaterialIcons-Regular.ttf" COPYONLY)
  configure_file("${KELVO_ICON_NAMES}" "${dir}/material-icons.css" COPYONLY)
  # The target form keeps the resources alive inside a static library.
  qt_add_resources(${target} kelvo_icon_font
    PREFIX "/kelvo"
    BASE "${CMAKE_CURRENT_BINARY_DIR}"
    FILES "${dir}/MaterialIcons-Regular.ttf" "${dir}/material-icons.css")
endfunction()
