; Night falls: a blocking wipe into a scene prepared off screen (stars drawn as sprites, their
; constellations as lines), a character put together from chips in front of a text box tiled
; from chips, a click-wait mark that blinks, and a patterned transition back to the evening.

      create_window 6, 0, 0, 0, 256, 128, 0, 0
      _set_window_color 6, 24
      loadgrph 6, -2, 0, 0, 0, "CHARA.PT1"         ; the parts, with their key colour

      ; The night sky in window 5: the evening darkened, stars and their lines.
      create_window 5, 0, 0, 0, 800, 600, 0, 0
      _set_window_color 5, 24
      _gradation_copy_quiet 0x503030, 1, 0, 0, 800, 600, 5, 0, 0
      _polyline24_quiet 5, 0xA0E6FF, 120, 90, 180, 60, 250, 85, 300, 140, 360, 120
      _lines24_quiet 5, 0xA0E6FF, 500, 60, 560, 110, 560, 110, 620, 70, 560, 110, 585, 170
      _line24_quiet 5, 0xFFFFFF, 430, 200, 470, 230     ; a shooting star
      SpriteAlloc 8192
      GetSprite24 6, 0, 0xFF00FF, 96, 64, 24, 24         ; the star, its key colour coded away
      PutSprite24 0, 5, 108, 78
      PutSprite24 0, 5, 168, 48
      PutSprite24 0, 5, 238, 73
      PutSprite24 0, 5, 288, 128
      PutSprite24 0, 5, 348, 108
      PutSprite24 0, 5, 488, 48
      PutSprite24 0, 5, 548, 98
      PutSprite24 0, 5, 608, 58
      PutSprite24 0, 5, 573, 158

      _effect_init
      _effect 9, 0, 5                                    ; every sixteenth row, 16 frames of 40 ms

      ; The character: a body and two faces, then the nine tiles of a box.
      ChipAlloc 65536
      GetChip 6, 0, 0xFF00FF, 0, 0, 96, 128
      GetChip 6, 1, 0xFF00FF, 96, 0, 64, 64
      GetChip 6, 2, 0xFF00FF, 160, 0, 64, 64
      _let R30, 0
      while R30 < 9
        GetChip 6, 3 + R30, -1, 120 + R30 * 8, 64, 8, 8
        _let R30, R30 + 1
      endwhile
      PutChip 0, 0, 352, 300, -1, 0, 0, -1, -1
      PutChip 1, 0, 368, 300, -1, 0, 0, -1, -1
      _chip_frame 0, 120, 400, 70, 16, 3, -1, 4, -1, 5, -1, 6, -1, 7, -1, 8, -1, 9, -1, 10, -1, 11, -1
      _wait 300
      PutChip 2, 0, 368, 300, -1, 0, 0, -1, -1          ; a blink
      _wait 150
      PutChip 1, 0, 368, 300, -1, 0, 0, -1, -1

      ; The click-wait mark: slot 3 shows the mark and hides it again, four ticks each.
      _set_anime_value 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
      _set_anime_data 3, 0, -5, 0, 0xFF00FF, 6, 192, 64, 8, 8, 0, 650, 505, -2, 4, -7, 0, 0x6E3228, 0, 650, 505, 8, 8, -2, 4, -3, 0
      _anime_on
      _wait_mark_anime 3
      _mes_area 0, 144, 420, 512, 80
      _mes_home 0
      _mes 0, "夜になりました。/チップとスプライトで描いた人物です。$H0"
      _wait_mark_off
      _anime_off
      _cls_rgb 0, 0x6E3228, 0, 650, 505, 8, 8

      ; Back to the evening through a pattern of blinds: frame k fills rows 0 to k of every cell.
      _set_copy_pat 0xFF, 0, 0xFFFF, 0, 0xFFFFFF, 0, -1, 0, -1, 0xFF, -1, 0xFFFF, -1, 0xFFFFFF, -1, -1
      _copy 2, -1, 1, 0, 0, 800, 600, 0, 0, 0
      _copy_rgb 0, 0xFF00FF, 2, 0, 0, 160, 160, 0, 560, 40
      _wait 500
      _return_text
