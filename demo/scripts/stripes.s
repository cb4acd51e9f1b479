; A lib file: draws stripe number R10 and returns to the script that called it.

      _cls 0, 3 + R10 % 2, 0, 60 + R10 * 30, 60, 20, 120
      _return_text
