// Key reader, key prompt and beep.
#include "services/keyboard.h"

#include "console/console.h"
#include "services/colour_codes.h"
#include "services/run_flags.h"

namespace services {

// Polls without a pause until a key is ready. The low byte of the key word decides the result:
// 0x1C0D gives 13, while 0x3B00 carries no character and gives 256 + 59 = 315.
KeyCode read_key() {
  console::set_cursor_shape(console::CursorShape::hidden);
  console::set_text_colour(9);
  console::set_back_colour(0);
  while (!console::bios_key_ready()) {
  }
  const KeyCode result = code_of(console::bios_read_key());
  console::set_cursor_shape(console::CursorShape::normal);
  return result;
}

int wait_key_prompt() {
  struct Frame {
    const char* left;
    const char* right;
  };
  static constexpr Frame idle_frames[] = {
      {"\xb3", "\xb3"}, {"/", "\\"}, {"\xc4", "\xc4"}, {"\\", "/"}};
  static constexpr const char* closing_frames[] = {"\xf9\xf9\xf9", "\xfe\xfe\xfe", "\xf9\xf9\xf9",
                                                   "\xfa\xfa\xfa"};

  console::set_cursor_shape(console::CursorShape::hidden);
  const int row = console::cursor_row();
  console::move_cursor(30, row);
  show_colour_text("|12\xb3|08\xfa\xfa\xfa|10Press a key|08\xfa\xfa\xfa|12\xb3");

  // A key already waiting ends the loop before its first frame, and it stays unread until
  // read_char returns it. The turning bars keep colour 12 from the prompt's last code.
  for (int frame = 0; !console::key_waiting(); frame = (frame + 1) % 4) {
    console::move_cursor(30, row);
    console::print_text(idle_frames[frame].left);
    console::move_cursor(48, row);
    console::print_text(idle_frames[frame].right);
    console::pause_ms(10);
  }

  console::set_text_colour(15);
  console::move_cursor(30, row);
  console::print_text(" ");
  console::move_cursor(48, row);
  console::print_text(" ");
  // The dots fill columns 31 to 33 and 45 to 47, on either side of the prompt's words at 34 to 44.
  // Four frames of 150 ms hold the return back by about 600 ms.
  for (const char* frame : closing_frames) {
    console::move_cursor(31, row);
    console::print_text(frame);
    console::move_cursor(45, row);
    console::print_text(frame);
    console::pause_ms(150);
  }

  console::set_cursor_shape(console::CursorShape::normal);
  return console::read_char();
}

// The pause sets the tone's length and blocks the caller for it.
void beep() {
  if (sound_on == 0) return;
  console::tone_on(2000);
  console::pause_ms(250);
  console::tone_off();
}

}  // namespace services
