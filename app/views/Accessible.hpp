#pragma once

#include <QAccessible>
#include <QString>

class QComboBox;
class QPainter;
class QWidget;

namespace grellan::Accessible {

// Installs, once, the interfaces through which assistive technologies meet grellan's widgets: top-level
// windows as frames; sliders with their position as a percentage of their range; pop-ups named by
// their label (their value and text are the chosen entry); the progress ring as a progress bar; links
// as links that can be pressed; stacks of pages as plain containers; and plain widgets in the role and
// with the name `setRole` and `setAccessibleName` gave them. A widget's interface is made once, at its
// first event or query: install before the widgets are made.
void install();

// Selects the pop-up's chosen entry in its list and tells a reader of a new choice. Changes of the
// choice are followed by themselves; one made with the pop-up's signals blocked calls this.
void showChoiceInList(QComboBox& box);

// The role a plain widget (a container that is no Qt control) shows; it has none of its own.
void setRole(QWidget& widget, QAccessible::Role role);

// Text as a reader should hear it: what Markdown or rich text shows, without its marks.
QString plainText(const QString& text, Qt::TextFormat format);

// The ring around a control that has the keyboard focus, for controls whose style draws none.
void drawFocusRing(QPainter& painter, const QWidget& widget);

} // namespace grellan::Accessible
