#include "Media/SpeechLibrary.h"

#include "Platform/LibraryTable.h"

std::unique_ptr<const SpeechLibrary> SpeechLibrary::open(const char* pocketsphinx, const char* sphinxbase,
                                                         QString* error)
{
    // sphinxbase first: pocketsphinx needs it, and the command-line functions are its own.
    QLibrary base;
    if (!vsp::loadLibrary(base, sphinxbase, error)) {
        return nullptr;
    }
    return vsp::openTable<SpeechLibrary>(pocketsphinx, error, [&](QLibrary& ps, SpeechLibrary& table) {
        return vsp::resolve(base, "cmd_ln_init", table.cmdLnInit, error)
               && vsp::resolve(base, "cmd_ln_free_r", table.cmdLnFree, error)
               && vsp::resolve(ps, "ps_args", table.args, error) && vsp::resolve(ps, "ps_init", table.init, error)
               && vsp::resolve(ps, "ps_free", table.free, error)
               && vsp::resolve(ps, "ps_get_feat", table.getFeat, error)
               && vsp::resolve(ps, "ps_start_utt", table.startUtt, error)
               && vsp::resolve(ps, "ps_process_raw", table.processRaw, error)
               && vsp::resolve(ps, "ps_end_utt", table.endUtt, error)
               && vsp::resolve(ps, "ps_get_hyp", table.getHyp, error);
    });
}

const SpeechLibrary* SpeechLibrary::installed()
{
    // Never freed: a recogniser may still be released on a pool thread while the process exits.
    return vsp::openOnce<SpeechLibrary>(QStringLiteral("speech recognition"), [](QString* error) {
        return open("libpocketsphinx.so.3", "libsphinxbase.so.3", error);
    });
}
