; A question with three choices, picked with the mouse, or with the arrow keys and Enter. The
; answer (1, 2 or 3) stays in R300.

      _select_depth 24                  ; the screen is in full colour: so are the looks
      _set_key_hook 13, 0               ; Enter and Space answer the question now
      _set_key_hook 32, 0
      _mes_clear_home 0
      _mes 0, "ひとつだけ質問です。今夜はどうしますか？"

      _let R1005, 3                     ; the normal look: pale text with a shadow
      _let R1006, 0
      _let R1008, 2
      _let R1009, 2                     ; the highlighted look: yellow
      _let R1010, 0
      _let R1012, 2
      _let R1013, 4                     ; the pressed look: green
      _let R1014, 0
      _let R1016, 2
      _let R1022, 16                    ; taller lines: items of 32 pixels

      _select_clear
      _select_add 1, "　月を眺める"
      _select_add 2, "　星を数える"
      _select_add 3, "　そろそろ帰る"
      _let R300, 1
      Select R300, 3, 0, 240, 250, 320, 100
      _copy 0, -1, 1, 240, 250, 320, 100, 0, 240, 250   ; the sky again where the list was

      _let R1022, 6
      _mes_clear_home 0
      _if_goto moon, R300 == 1
      _if_goto stars, R300 == 2
      _mes 0, "また遊びに来てくださいね。$H0"
      _goto done
moon:
      _mes 0, "今夜の月はきれいですね。$H0"
      _goto done
stars:
      _mes 0, "ひとつ、ふたつ、みっつ……数えきれません。$H0"
done:
      _set_key_hook 13, 1
      _set_key_hook 32, 1
      _return_text
