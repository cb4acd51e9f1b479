; A scene in a script file of its own: eight small stripes, each drawn by the lib file.

      _let R10, 0
next_stripe:
      _call_lib 0
      _wait 150
      _let R10, R10 + 1
      _if_goto next_stripe, R10 < 8
      _return_text
