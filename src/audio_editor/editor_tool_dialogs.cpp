/*
 * Asks the user for effect values in dialogs. NumberChooser maps the integer steps of a slider to
 * a NumberQuestion's values and shows the current value in words. askNumber and askBassAndTreble
 * wrap one or two choosers in a dialog with Cancel and Apply. askForSoundFile opens a file dialog
 * in the folder of the last sound chosen.
 */
#include "audio_editor/editor_tool_dialogs.h"

#include "ui/dialogs/chosen_file.h"
#include "ui/dialogs/kelvo_dialog.h"
#include "ui/dialogs/kelvo_dialog_frame.h"
#include "ui/theme/themed.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <memory>

using namespace EditorToolRules;

NumberChooser::NumberChooser(NumberQuestion question, QWidget* parent)
    : QWidget(parent), _question(std::move(question)), _line(new QLabel), _slider(new QSlider(Qt::Horizontal)) {
  _line->setWordWrap(true);
  _line->setAlignment(Qt::AlignCenter);  // under the centred title
  Themed::text(_line, TextRole::bodyLarge, &ColorScheme::onSurface);
  // The slider works in positions 0 to divisions; the question converts between positions and
  // values both ways, so the slider starts at the position that the question gives for its start
  // value.
  _slider->setRange(0, _question.divisions);
  _slider->setPageStep(1);
  _slider->setValue(_question.positionOf(_question.start));
  _slider->setAccessibleName(_question.label);
  // The words and tooltip are redrawn before listeners hear the new value; the setValue above
  // comes before this connection, so it emits nothing.
  connect(_slider, &QSlider::valueChanged, this, [this] {
    _redraw();
    emit valueChanged(value());
  });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(_line);
  column->addWidget(_slider);
  _redraw();
}

double NumberChooser::value() const { return _question.valueAt(_slider->value()); }

void NumberChooser::_redraw() {
  const double now = value();
  _line->setText(_question.line(now));
  _slider->setToolTip(_question.format(now));
  _slider->setAccessibleDescription(_question.format(now));
}

QCoro::Task<std::optional<double>> askNumber(QWidget* context, NumberQuestion question) {
  auto* chooser = new NumberChooser(question);
  QPushButton* apply = kelvoDialogButton(QStringLiteral("Apply"), ButtonKind::filled);
  // The value is read once, when Apply is pressed, and the popup closes with it.
  QObject::connect(apply, &QPushButton::clicked, apply, [apply, chooser] { kelvoClosePopup(apply, chooser->value()); });
  KelvoDialogSpec form;
  form.title = question.title;
  form.icon = {QStringLiteral("tune")};
  form.content = chooser;
  form.actions = {kelvoDialogAction(QStringLiteral("Cancel"), ButtonKind::text, QVariant()), apply};
  form.focus = chooser->slider();
  co_return co_await kelvoDialog<double>(context, std::move(form));
}

QCoro::Task<std::optional<ShelfGains>> askBassAndTreble(QWidget* context) {
  // The choosers go with the dialog; their last values stay here.
  auto gains = std::make_shared<ShelfGains>();
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  auto* bass = new NumberChooser(shelfQuestion(QStringLiteral("Bass")));
  auto* treble = new NumberChooser(shelfQuestion(QStringLiteral("Treble")));
  // Only a moved slider writes its gain: one left alone keeps ShelfGains' default, not its
  // chooser's start value.
  QObject::connect(bass, &NumberChooser::valueChanged, bass, [gains](double db) { gains->bassDb = db; });
  QObject::connect(treble, &NumberChooser::valueChanged, treble, [gains](double db) { gains->trebleDb = db; });
  column->addWidget(bass);
  column->addWidget(treble);
  KelvoDialogSpec form;
  form.title = QStringLiteral("Bass and treble");
  form.icon = {QStringLiteral("equalizer")};
  form.content = content;
  form.actions = {kelvoDialogAction(QStringLiteral("Cancel"), ButtonKind::text, false),
                  kelvoDialogAction(QStringLiteral("Apply"), ButtonKind::filled, true)};
  form.focus = bass->slider();
  const std::optional<bool> apply = co_await kelvoDialog<bool>(context, std::move(form));
  // Cancel gives false, and a dialog closed without either button gives no value; in both cases
  // nothing is returned.
  if (!apply.value_or(false)) co_return std::nullopt;
  co_return ShelfGains(*gains);
}

namespace {
QString& lastSoundFolder() {
  // Starts at the Documents folder and lasts for the rest of the program's run, shared by every
  // call.
  static QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return folder;
}
}  // namespace

QCoro::Task<std::optional<QString>> askForSoundFile(QWidget* context) {
  // Open, not exec: the window keeps running while the dialog (or the desktop's) is up.
  auto* dialog = new QFileDialog(context ? context->window() : nullptr, QStringLiteral("Add a sound"),
                                 lastSoundFolder(), soundFileFilter());
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  const std::optional<QString> chosen = co_await chosenFile(dialog);
  // Only a chosen file moves the folder; a cancelled dialog leaves it where it was.
  if (chosen) lastSoundFolder() = QFileInfo(*chosen).absolutePath();
  co_return chosen;
}
