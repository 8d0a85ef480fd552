#include "accessibility.h"

#include "picture_box.h"

#include <QAccessibleWidget>
#include <QMenu>

namespace {

const char* const KindProperty = "mireldaPictureKind";

// The pictures at the place of `p`, bottom first (the stacking order of
// siblings is their order as children).
QList<PictureBox*> stackOf(const PictureBox* p)
{
    QList<PictureBox*> stack;
    const QWidget* parent = p->parentWidget();
    if (!parent)
        return {const_cast<PictureBox*>(p)};
    for (QObject* o : parent->children()) {
        auto* sibling = qobject_cast<PictureBox*>(o);
        if (sibling && sibling->geometry() == p->geometry())
            stack << sibling;
    }
    return stack;
}

bool standsForStack(const PictureBox* p)
{
    return stackOf(p).constFirst() == p;
}

PictureKind kindOf(const QList<PictureBox*>& stack)
{
    for (const PictureBox* p : stack) {
        const QVariant v = p->property(KindProperty);
        if (v.isValid())
            return PictureKind(v.toInt());
    }
    return PictureKind::Button;
}

// The picture a click at the stack's place reaches: the topmost one shown
// that reacts to the mouse. Hover covers only move aside, so they are passed.
PictureBox* reachedBy(const QList<PictureBox*>& stack)
{
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        PictureBox* p = *it;
        if (!p->isHidden() && !p->isLifted() && p->answersMouse())
            return p;
    }
    return nullptr;
}

// One stack of pictures as one control.
class PictureButton : public QAccessibleWidget
{
public:
    explicit PictureButton(PictureBox* p) : QAccessibleWidget(p) {}

    // Asked each time: the interface may be made before the window is wired.
    QAccessible::Role role() const override { return roleOf(box()); }

    QString text(QAccessible::Text t) const override
    {
        const QList<PictureBox*> stack = stackOf(box());
        // The cover on top names the place; the looks beneath only show a state.
        if (t == QAccessible::Name)
            return stack.constLast()->accessibleName();
        if (t == QAccessible::Description) {
            const PictureBox* reached = reachedBy(stack);
            return reached ? reached->toolTip() : QString();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (role() == QAccessible::Graphic)
            return s;
        const QList<PictureBox*> stack = stackOf(box());
        const PictureBox* reached = reachedBy(stack);
        s.disabled = !reached || !reached->isEnabled();
        s.focusable = false;
        if (kindOf(stack) != PictureKind::Button) {
            s.checkable = true;
            const PictureBox* cover = stack.constLast();
            s.checked = stack.size() > 1 && (cover->isHidden() || cover->isLifted());
        }
        return s;
    }

    QStringList actionNames() const override
    {
        if (role() == QAccessible::Graphic)
            return {};
        return {pressAction()};
    }

    void doAction(const QString& name) override
    {
        if (name != pressAction())
            return;
        PictureBox* reached = reachedBy(stackOf(box()));
        if (reached && reached->isEnabled())
            reached->activate();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    PictureBox* box() const { return static_cast<PictureBox*>(widget()); }

    static QAccessible::Role roleOf(const PictureBox* p)
    {
        const QList<PictureBox*> stack = stackOf(p);
        bool reacts = false;
        for (const PictureBox* layer : stack)
            reacts = reacts || layer->answersMouse();
        if (!reacts)
            return QAccessible::Graphic;
        return kindOf(stack) == PictureKind::Choice ? QAccessible::RadioButton
                                                    : QAccessible::Button;
    }
};

// A window or panel holding stacks: lists each stack once.
class StackedPictures : public QAccessibleWidget
{
public:
    explicit StackedPictures(QWidget* w)
        : QAccessibleWidget(w, w->isWindow() ? QAccessible::Window : QAccessible::Client)
    {
    }

    int childCount() const override { return int(children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> list = children();
        if (index < 0 || index >= list.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(list.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(children().indexOf(static_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> children() const
    {
        QList<QWidget*> out;
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || qobject_cast<QMenu*>(w))
                continue;
            if (auto* p = qobject_cast<PictureBox*>(w); p && !standsForStack(p))
                continue;
            out << w;
        }
        return out;
    }
};

QAccessibleInterface* pictureFactory(const QString& key, QObject* object)
{
    // Asked once per class of the object's ancestry; answer only for its own.
    if (!object || !object->isWidgetType() ||
        key != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto* p = qobject_cast<PictureBox*>(object))
        return new PictureButton(p);
    // The program's own windows and panels, plain widgets to Qt: whether they
    // hold stacks is known only once they are built, so each one filters.
    // Qt's own classes made straight from QWidget (menus, text boxes) keep
    // Qt's interfaces.
    const bool qtClass = key.startsWith(u'Q');
    if (!qtClass && object->metaObject()->superClass() == &QWidget::staticMetaObject)
        return new StackedPictures(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(pictureFactory);
}

void setPictureKind(PictureBox* picture, PictureKind kind)
{
    picture->setProperty(KindProperty, int(kind));
}
