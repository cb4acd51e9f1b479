; The demo's menus: a "デモ" menu on the menu bar beside the help menu, and a pop-up that the
; right button opens anywhere on the screen. Their commands are answered by DEMOMENU.SO4.

      _menu_insert_item 10, -1, 0, 1001, "このデモについて(&A)"
      _menu_insert_item 10, -1, 0x800, 0, ""
      _menu_insert_item 10, -1, 0, 1002, "終了(&X)"
      _menu_insert_popup 0, 0, 0, 10, "デモ(&D)"
      _menu_draw_bar

      _menu_insert_item 20, -1, 0, 1101, "月を隠す(&H)"
      _menu_insert_item 20, -1, 0, 1102, "月を出す(&S)"
      _set_key_hook 2, 1                ; the right button's press reaches the key event
      _return_text
