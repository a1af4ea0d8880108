# Platform layers the program's parts link (append one line per layer).
target_link_libraries(nb_core PUBLIC nb_settings nb_protection)
