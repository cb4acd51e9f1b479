; Sound: a chime on every click, a tune from a MIDI file the build writes, track 2 of the
; demo's own virtual disc (track02.ogg beside DEMO.EXE), and the music faded out at the end.

      create_window 4, 0, 0, 0, 640, 160, 0, 0   ; a panel of its own for the text
      _set_window_color 4, 24
      loadgrph 4, -1, 0, 0, 0, "PANEL.PT1"
      _copy 0, -1, 4, 0, 0, 640, 160, 0, 80, 420
      _let R1023, 2
      _mes_area 0, 104, 440, 592, 120
      _mes_clear_mode 0, 1
      _mes_clear_source 0, 4, 24, 20, -1

      _mixer_config R500                 ; registers 500-516: every family by its first method
      _dsound_init
      _load_sound 20, "CLICK.WA1"
      _dsound_set 0, 20

      PlayMciMidiFIle "THEME.MID", 0    ; until it is faded out
      _mes 0, "音も鳴ります。クリックするたびに、チャイムが聞こえます。/この曲は、ビルドのときに書かれた MIDI ファイルです。"
      _wait_click 0
      _dsound_play 0, 0, 0

      _midi_fade -0x0C00, 1              ; the tune fades out in a second and stops
      _midi_fade_end 1
      _cdda_play R510, 2, 0, 0, 0, 0, 0, 0, 0, 0   ; the disc's track 2, over and over
      _mes_clear_home 0
      _mes 0, "こちらは仮想ディスクの 2 曲目です。/ゲームのフォルダーの track02.ogg が CD の代わりになります。"
      _wait_click 0
      _dsound_play 0, 0, 0

      _mes_clear_home 0
      _mes 0, "最後に、音楽をフェードアウトします。"
      _mixer_cdda_fade -0x0800, 1        ; two seconds, then the CD stops
      _mixer_cdda_fade_end 1
      _cdda_wait
      _wait_click 0
      _dsound_play 0, 0, 0
      _wait 300
      _return_text
