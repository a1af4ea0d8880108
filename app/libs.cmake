# Platform layers the program's parts link (append one line per layer).
target_link_libraries(nb_core PUBLIC nb_settings nb_protection)
# Notification area, tray menu images and the program's pictures.
target_link_libraries(nb_core PUBLIC nb_tray Qt6::Svg)
target_sources(nb_core PRIVATE ${PROJECT_SOURCE_DIR}/resources/icons/nb_icons.qrc)
# settings window, start at log-on, file chooser
target_link_libraries(nb_core PUBLIC nb_shell nb_dialogs nb_pop3)
target_sources(nb_core PRIVATE ${PROJECT_SOURCE_DIR}/resources/forms/nb_forms_tray.qrc)
# The settings window's stored panel descriptions; its panels come from the
# panel library beside the program.
target_sources(nb_core PRIVATE ${PROJECT_SOURCE_DIR}/resources/forms/nb_forms_settings.qrc)
if(TARGET glimmet)
  add_dependencies(nb_core glimmet)
endif()
# The mail check, start-up and exit: the online test's connectivity layer and
# the character control. The character part and the core call each other
# (commands start checks and the exit; the check announces through the
# character), so the two static parts link each other.
target_link_libraries(nb_core PUBLIC nb_net nb_agent nb_character)
target_link_libraries(nb_character PUBLIC nb_core nb_agent)
# The cycle is walked more than once on the link line: a member pulled in late
# on one side may need members of the other.
set_property(TARGET nb_core nb_character PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
# The about and help windows link to the README beside the program.
configure_file(${PROJECT_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/bin/README.md COPYONLY)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/nimbrelle)
if(TARGET zephcase)
  add_dependencies(nb_core zephcase)
endif()
# The character's dialogs' stored panel descriptions, and the sample quotes beside the program.
target_sources(nb_character PRIVATE ${PROJECT_SOURCE_DIR}/resources/forms/character/nb_forms_character.qrc)
configure_file(${PROJECT_SOURCE_DIR}/resources/data/quotes.txt ${CMAKE_BINARY_DIR}/bin/quotes.txt COPYONLY)
install(FILES ${PROJECT_SOURCE_DIR}/resources/data/quotes.txt DESTINATION share/nimbrelle)
# The other mail sources: local mail stores (MAPI) and the desktop mail client (Outlook).
target_link_libraries(nb_core PUBLIC nb_mapi nb_outlook)
# Clock synchronisation: the time-server connection, the clock and `net time`;
# the settings window drives it.
target_link_libraries(nb_clocksync PUBLIC nb_winsock nb_clock nb_shell)
target_link_libraries(nb_core PUBLIC nb_clocksync)
# The program's icon beside it, for the autostart entry of a program that is
# not installed.
configure_file(${PROJECT_SOURCE_DIR}/resources/icons/tray-idle.svg ${CMAKE_BINARY_DIR}/bin/nimbrelle.svg COPYONLY)
