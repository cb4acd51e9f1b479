; A lib file: draws stripe number R10 and returns to the script that called it.

      _cls 0, 3 + R10 % 2, 0, 100 + R10 * 75, 180, 50, 240
      _return_text
