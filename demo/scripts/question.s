; A question with three choices and a star beside them, picked with the mouse, or with the
; arrow keys, Tab and Enter. The answer (1, 2 or 3; the star counts the stars too) stays in R300.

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

      ; The star is an icon item: its hit shape and a drawing program for each look sit in the
      ; icon data. The shape is a plus of two bars in screen coordinates, right of the list; each
      ; program fills the two bars in its look's colour.
      IconAlloc 320
      _set_icon_data 0, 456, 294, 24, 8, 464, 286, 8, 24, -1
      _set_icon_data 10, -6, 0, 3, 0, 456, 294, 24, 8, -6, 0, 3, 0, 464, 286, 8, 24, -1
      _set_icon_data 30, -6, 0, 2, 0, 456, 294, 24, 8, -6, 0, 2, 0, 464, 286, 8, 24, -1
      _set_icon_data 50, -6, 0, 4, 0, 456, 294, 24, 8, -6, 0, 4, 0, 464, 286, 8, 24, -1
      ; value 2, tab order 1 (Tab goes from the text items to it), x -3, shape at 0, programs
      ; at 10, 30 and 50
      _select_add_item 2, 1, -3, 0, 0, 0, 0, 10, 0, 0, 30, 0, 0, 50, 0

      _let R300, 1
      Select R300, 3, 0, 240, 250, 200, 100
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
