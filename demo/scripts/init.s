; The qelta demo game: a short tour of what the engine does. This first script sets the scene
; from pictures, starts a timer event, calls a scene kept in a script file of its own and ends.

      _set_key_hook 13, 1               ; Enter, Space or Escape end the tour early
      _set_key_hook 32, 1
      _set_key_hook 27, 1
      _key_event on_key
      _menu_event on_menu               ; so does the window's close box
      _gosub_text "MENUS.SO4"           ; the menu bar and the right button's pop-up

      _set_palette 2, 250, 210, 80      ; palette colours, used on the 24-bit screen too
      _set_palette 3, 240, 240, 250
      _set_palette 4, 90, 200, 140

      ; The pictures go into off-screen windows first.
      _set_window_color 0, 24           ; the game screen in full colour
      create_window 1, 0, 0, 0, 800, 600, 0, 0
      _set_window_color 1, 24
      loadgrph 1, -1, 0, 0, 0, "SKY.PT1"
      create_window 2, 0, 0, 0, 160, 160, 0, 0
      _set_window_color 2, 24
      loadgrph 2, -2, 0, 0, 0, "MOON.PT1"   ; -2: every pixel, the key colour too

      _copy 5, -1, 1, 0, 0, 800, 600, 0, 0, 0          ; the sky, drawn in by a transition
      _copy_rgb 0, 0xFF00FF, 2, 0, 0, 160, 160, 0, 560, 40  ; the moon, without its key colour
      _gradation_copy 0x505050, 1, 0, 470, 800, 130, 0, 0, 470  ; the near hills in shadow

      _let R200, 0                      ; the timer event draws a bar that grows
      _timer_interval 1
      _timer_event on_timer
      _gosub_text "OFFER.SO4"           ; a saved tour is offered on the next start

      _load_lib 0, "STRIPES.SO4"        ; a lib file: loaded once, called by the scene
      _gosub_text "SCENE.SO4"           ; the scene: another script file
      _gosub_text "TALK.SO4"            ; text, typed with click waits
      _gosub_text "QUESTION.SO4"        ; a question with three choices and a star
      _gosub_text "SAVES.SO4"           ; the tour is saved at the choice
      _gosub_text "CREST.SO4"           ; a palette picture, saved and loaded back
      _timer_event_off
      _gosub_text "STAGE.SO4"           ; night: transitions, chips, sprites, lines, a blinking mark
      _gosub_text "MUSIC.SO4"           ; sound effects, MIDI and CD music, a fade-out at the end
      _free_lib 0
      _end

on_timer:
      _cls 0, 2, 0, 40 + R200 * 12, 588, 10, 8
      _let R200, R200 + 1
      _return_event

on_key:
      _get_key_event R201, R202
      _if_goto on_right_button, R201 == 2
      _end
on_right_button:
      _gosub_text "POPUP.SO4"
      _return_event

on_menu:
      _get_menu_id R201
      _if_goto on_demo_menu, R201 >= 1000 && R201 < 2000   ; the demo's own commands
      _end
on_demo_menu:
      _gosub_text "DEMOMENU.SO4"
      _return_event
