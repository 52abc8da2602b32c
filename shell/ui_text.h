#pragma once
// Marks a text of the core's tables that the window shows. The core keeps the German text; the
// window translates it at display time under the same context. The translation tool is told that
// this macro is QT_TRANSLATE_NOOP, so it collects the texts from here without the core knowing Qt.

#define UI_TEXT(context, text) text
