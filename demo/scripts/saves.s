; Saving and loading. The first tour saves its state at a click; the next start offers to load
; it: a click on the left half loads the saved game, on the right half the tour starts anew (and
; saves again). A loaded game starts over at INIT.SO4 with the saved registers; this scene sees
; from register 300, set only in the saved state, that it was restored.

      create_window 4, 0, 0, 0, 640, 160, 0, 0    ; the panel
      _set_window_color 4, 24
      loadgrph 4, -1, 0, 0, 0, "PANEL.PT1"
      create_window 5, 0, 0, 0, 640, 160, 0, 0    ; what the panel covers, to put it back
      _set_window_color 5, 24
      _copy 0, -1, 0, 80, 420, 640, 160, 5, 0, 0
      _copy 0, -1, 4, 0, 0, 640, 160, 0, 80, 420
      _let R1023, 2
      _let R1022, 6
      _mes_area 0, 104, 440, 592, 120
      _mes_clear_mode 0, 1
      _mes_clear_source 0, 4, 24, 20, -1

      _let R305, 0
      if R300 == 1                       ; restored from the saved game
        _let R300, 0
        _let R305, 1
        _mes 0, "保存した場面から続けます。$H0"
        _goto done
      endif
      _exist_file R301, "DEMO.SAV"
      if R301 == 1
        _mes 0, "前回のツアーで保存した場面があります。/左半分をクリックすると読み込みます。/右半分をクリックすると最初から始めます。$H0"
        _get_cursor_pos R302, R303
        if R302 < 400
          _load_game_lzss "DEMO.SAV"
        endif
        _mes_clear_home 0
      endif
      _mes 0, "この場面を保存します。/クリックすると保存します。$H0"
      _let R300, 1                       ; what the saved game holds
      _save_game_lzss "DEMO.SAV", 1, R304
      _let R300, 0
      _mes_clear_home 0
      if R304 == 0
        _mes 0, "保存しました。/次に起動すると、続きから始めることができます。"
      else
        _mes 0, "このフォルダーには保存できませんでした。"
      endif
      _wait 800

done:
      _copy 0, -1, 5, 0, 0, 640, 160, 0, 80, 420  ; the panel goes
      _delete_window 4
      _delete_window 5
      _return_text
