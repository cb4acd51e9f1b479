; A 256-colour palette picture drawn onto the full-colour screen through its own palette, then
; the screen area around it saved as a bitmap file and loaded back beside it.

      _load_image8_rgb 0, -1, 0, 60, 220, "CREST.PS1", R30, R31, R32, R33  ; index 0 is see-through
      _wait 600
      _save_grph 0, R30 - 10, R31 - 10, R32 + 20, R33 + 20, "SNAPSHOT.BMP", R34
      _if_goto saved, R34 == 0
      _return_text                       ; the folder takes no files: nothing to load back
saved:
      loadgrph 0, -1, 0, 220, 210, "SNAPSHOT.BMP"  ; the copy, sky and all
      _wait 800
      _return_text
