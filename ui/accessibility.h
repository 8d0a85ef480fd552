#pragma once

class PictureBox;

// What screen readers are told about the picture buttons. Pictures stacked at
// one place (a cover over its pressed or chosen look) are one control to a
// listener: the bottom picture of each stack stands for all of them, the
// others are left out of the tree. Pressing it acts on the picture a mouse
// would reach there.

// Installs the accessibility factory; call once before any window is made.
void installAccessibility();

// How a stack behaves; set on any of its pictures.
enum class PictureKind {
    Button, // runs a command
    Toggle, // a command that stays pressed while in force (checked)
    Choice, // one value of a group (a radio button), chosen while its cover is hidden
};
void setPictureKind(PictureBox* picture, PictureKind kind);
