; The start of a tour after one that was saved: a click on the left half loads the saved game,
; on the right half the tour starts anew. A loaded game starts over at INIT.SO4 with the saved
; registers; this scene sees from register 310, set only in the saved state, that it was
; restored, and says so. A tour with nothing saved passes straight on.

      _let R315, 0
      _exist_file R311, "DEMO.SAV"
      if R310 == 0 && R311 == 0
        _return_text
      endif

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

      if R310 == 1                       ; restored from the saved game
        _let R310, 0
        _let R315, 1
        _mes 0, "保存した場面から続けます。$H0"
      else
        _mes 0, "前回のツアーで保存した場面があります。/左半分をクリックすると読み込みます。/右半分をクリックすると最初から始めます。$H0"
        _get_cursor_pos R312, R313
        if R312 < 400
          _load_game_lzss "DEMO.SAV"
        endif
      endif

      _copy 0, -1, 5, 0, 0, 640, 160, 0, 80, 420  ; the panel goes
      _delete_window 4
      _delete_window 5
      _return_text
