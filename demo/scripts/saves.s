; Saving at a choice: right after the question, the tour's state is saved into DEMO.SAV, with
; register 310 set in the saved state only, so that the next start can offer to load it. A tour
; that was itself loaded does not save again.

      if R315 == 1
        _return_text
      endif
      _mes_clear_home 0
      _let R310, 1                       ; what the saved game holds
      _save_game_lzss "DEMO.SAV", 1, R314
      _let R310, 0
      if R314 == 0
        _mes 0, "ここまでを保存しました。次に起動すると、続きから始めることができます。"
      else
        _mes 0, "このフォルダーには保存できませんでした。"
      endif
      _wait 800
      _return_text
