; Kanji text typed into a panel, one character after another, with click waits. "/" starts a
; new line, $H0 waits for a click, $M2 clears the area (from the panel picture) and goes home.

      create_window 3, 0, 0, 0, 640, 160, 0, 0
      _set_window_color 3, 24
      loadgrph 3, -1, 0, 0, 0, "PANEL.PT1"
      _copy 0, -1, 3, 0, 0, 640, 160, 0, 80, 420

      _let R1023, 2                      ; the typing speed
      _let R1022, 6                      ; the space between lines
      _mes_area 0, 104, 440, 592, 120
      _mes_clear_mode 0, 1               ; clearing copies the panel back
      _mes_clear_source 0, 3, 24, 20, -1
      _mes 0, "qelta のデモへようこそ。/この文章は一文字ずつ表示されます。/クリックすると次へ進みます。$H0$M2スクリプトファイルの呼び出し、タイマーイベント、/画像、そして漢字の文章。$H0$M2それでは、また。"
      _wait 800
      _return_text
