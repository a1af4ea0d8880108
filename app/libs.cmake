# The platform layers the program links, and what it carries beside it.
# settings/: the settings store and password protection
target_link_libraries(nb_app PUBLIC nb_settings nb_protection)
# tray/ and the program's pictures
target_link_libraries(nb_app PUBLIC nb_tray Qt6::Svg)
target_sources(nb_app PRIVATE ${PROJECT_SOURCE_DIR}/resources/icons/nb_icons.qrc)
# windows/ and shell/: settings window, start at log-on, file chooser
target_link_libraries(nb_app PUBLIC nb_shell nb_dialogs nb_pop3)
target_sources(nb_app PRIVATE ${PROJECT_SOURCE_DIR}/resources/forms/nb_forms_tray.qrc)
# The settings window's stored panel descriptions; its panels come from the
# panel library beside the program.
target_sources(nb_app PRIVATE ${PROJECT_SOURCE_DIR}/resources/forms/nb_forms_settings.qrc)
if(TARGET glimmet)
  add_dependencies(nb_app glimmet)
endif()
# mail/: the online test's connectivity layer; character/: the character control
target_link_libraries(nb_app PUBLIC nb_net nb_agent)
# The about and help windows link to the README beside the program.
configure_file(${PROJECT_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/bin/README.md COPYONLY)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/nimbrelle)
if(TARGET zephcase)
  add_dependencies(nb_app zephcase)
endif()
# The character's dialogs' stored panel descriptions, and the sample quotes beside the program.
target_sources(nb_app PRIVATE ${PROJECT_SOURCE_DIR}/resources/forms/character/nb_forms_character.qrc)
configure_file(${PROJECT_SOURCE_DIR}/resources/data/quotes.txt ${CMAKE_BINARY_DIR}/bin/quotes.txt COPYONLY)
install(FILES ${PROJECT_SOURCE_DIR}/resources/data/quotes.txt DESTINATION share/nimbrelle)
# The other mail sources: local mail stores and the desktop mail client.
target_link_libraries(nb_app PUBLIC nb_mapi nb_outlook)
# clocksync/: the time-server connection, the clock and `net time`
target_link_libraries(nb_app PUBLIC nb_winsock nb_clock)
# The program's icon beside it, for the autostart entry of a program that is
# not installed.
configure_file(${PROJECT_SOURCE_DIR}/resources/icons/tray-idle.svg ${CMAKE_BINARY_DIR}/bin/nimbrelle.svg COPYONLY)
