/*
 * Last tutorial page: it tells how to use the chosen vim key and the modes, and its Finish button
 * records that the tutorial was passed. The usage line follows the stored key through an
 * observation of that default, rebuilt by refresh.
 */
#include "tutorial/Finished.hpp"

#include "platform/SoundPlayer.hpp"
#include "platform/UserDefaults.hpp"
#include "services/DefaultsKeys.hpp"
#include "services/GrellanKit_.hpp"
#include "views/Link.hpp"

#include <QVBoxLayout>

namespace grellan {

Tutorial::Finished::Finished(Binding<int> tutorialStep, std::function<void()> finish, QWidget* parent)
    : Page(std::move(tutorialStep), parent), usage_(text(usage(GrellanKit_::storedVimKey()), true, Qt::RichText)) {
  // Played whenever this page is constructed.
  SoundPlayer::shared().play("Hero");
  observations_.push_back(
      UserDefaults::standard().observe(DefaultsKeys::vimKey, false, [this](const auto&) { refresh(); }));

  auto* layout = new QVBoxLayout(this);
  stack(*layout,
        {text(Tutorial::tr("Setup is finished"), true), usage_,
         lines({Tutorial::tr("The default mode is **insert** mode. In here, MacOS handles normally."),
                Tutorial::tr("**Normal mode** is used for navigating text."),
                Tutorial::tr("Press **v** in normal mode, to enter **visual mode**. Visual mode is used for selecting "
                             "text")},
               6, Qt::MarkdownText),
         nullptr,
         text(Tutorial::tr("Not all Vim functionality is enabled, because Mac cursor is different from the Vim one."),
              false),
         nullptr,
         row({text(Tutorial::tr("See the"), false), makeLink(Tutorial::tr("OpenVim tutorial"), openVimTutorial()),
              text(Tutorial::tr("to learn how to use vim."), false)}),
         nullptr,
         buttonRow({defaultButton(Tutorial::tr("Finish"),
                                  [this, finish = std::move(finish)] {
                                    // Stored before finish runs; the step then returns to 0, so
                                    // the tutorial starts from its first page next time.
                                    UserDefaults::standard().setValue(DefaultsKeys::tutorialPassed, true);
                                    finish();
                                    setStep(0);
                                  }),
                    button(Tutorial::tr("Back"), [this] { step(-1); })})});
}

QString Tutorial::Finished::usage(const QString& vimKey) {
  // The key is HTML-escaped before being bolded, since the label shows rich text: a key named "<"
  // shows as a bold "<" rather than opening a tag.
  return Tutorial::tr("Use %1 to switch between normal/insert modes.").arg("<b>" + vimKey.toHtmlEscaped() + "</b>");
}

QUrl Tutorial::Finished::openVimTutorial() { return QUrl("https://www.openvim.com/"); }

// Goes through setText, so the label's accessible name changes with its text.
void Tutorial::Finished::refresh() { setText(*usage_, usage(GrellanKit_::storedVimKey())); }

} // namespace grellan
