; The demo's menu commands (R201): about, quit, and hiding or showing the moon.

      _if_goto about, R201 == 1001
      _if_goto quit, R201 == 1002
      _if_goto hide_moon, R201 == 1101
      _if_goto show_moon, R201 == 1102
      _return_text

about:
      _message_box R204, 0x40, "qelta のデモです。\n選択肢、メニュー、右クリックのポップアップもお試しください。"
      _return_text

quit:
      _end

hide_moon:
      _copy 0, -1, 1, 560, 40, 160, 160, 0, 560, 40
      _return_text

show_moon:
      _copy_rgb 0, 0xFF00FF, 2, 0, 0, 160, 160, 0, 560, 40
      _return_text
