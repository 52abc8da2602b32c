#pragma once
// The "Darkroom" look: Qt's Fusion style with a dark palette, so that a photograph is judged
// against neutral greys and not against a bright desktop.

class QApplication;

namespace mondoray {

void ApplyDarkroom(QApplication& application);

}  // namespace mondoray
