# Embeds the Material Icons font from the system's font package as a Qt resource,
# so the program draws its symbols by name without shipping the font in the repository.
set(KELVO_ICON_FONT "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
    CACHE FILEPATH "Material Icons TrueType font")

function(kelvo_add_icon_font target)
  if(NOT EXISTS "${KELVO_ICON_FONT}")
    message(FATAL_ERROR "Material Icons font not found at ${KELVO_ICON_FONT}; run scripts/setup.sh")
  endif()
  set(copy "${CMAKE_CURRENT_BINARY_DIR}/fonts/MaterialIcons-Regular.ttf")
  configure_file("${KELVO_ICON_FONT}" "${copy}" COPYONLY)
  # The target form keeps the resource alive inside a static library.
  qt_add_resources(${target} kelvo_icon_font
    PREFIX "/kelvo"
    BASE "${CMAKE_CURRENT_BINARY_DIR}"
    FILES "${copy}")
endfunction()
