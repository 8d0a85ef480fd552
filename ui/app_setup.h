#pragma once

class QApplication;

// Chinese standard button texts, the interface fonts and the program icon,
// whatever the system language and installed fonts.
void setupApplication(QApplication& app);
