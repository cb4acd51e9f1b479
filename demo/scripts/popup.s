; The right button's pop-up, opened where the pointer is.

      _get_cursor_pos R205, R206
      _menu_track_popup 20, 0, R205, R206
      _return_text
