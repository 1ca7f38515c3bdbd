/*
 * Looks up, at run time, the GStreamer and GLib functions the media code calls in a shared library
 * instead of linking to them. open() fills a const GStreamerLibrary table from a named file
 * through vsp::openTable and vsp::resolve. installed() opens libgstreamer-1.0.so.0 through
 * vsp::openOnce under the label "media warm-up".
 */
#include "Media/GStreamerLibrary.h"

#include "Platform/LibraryTable.h"

// error goes both to openTable and to every resolve call, and the table comes back const, so its
// function pointers are only read after being filled.
std::unique_ptr<const GStreamerLibrary> GStreamerLibrary::open(const char* fileName, QString* error)
{
    return vsp::openTable<GStreamerLibrary>(fileName, error, [error](QLibrary& library, GStreamerLibrary& table) {
        // The && chain stops at the first symbol that cannot be resolved: later members are not
        // looked up and the lambda returns false, so the order here decides which missing name is
        // met first.
        return vsp::resolve(library, "gst_init_check", table.initCheck, error)
               && vsp::resolve(library, "gst_plugin_load_by_name", table.pluginLoadByName, error)
               && vsp::resolve(library, "gst_object_unref", table.objectUnref, error)
               && vsp::resolve(library, "gst_mini_object_unref", table.miniObjectUnref, error)
               && vsp::resolve(library, "gst_element_factory_make", table.elementFactoryMake, error)
               && vsp::resolve(library, "gst_device_provider_factory_list_get_device_providers",
                               table.deviceProviderFactories, error)
               && vsp::resolve(library, "gst_plugin_feature_load", table.pluginFeatureLoad, error)
               && vsp::resolve(library, "gst_plugin_feature_list_free", table.pluginFeatureListFree, error)
               && vsp::resolve(library, "gst_element_factory_list_get_elements", table.elementFactories, error)
               && vsp::resolve(library, "gst_element_factory_get_static_pad_templates", table.staticPadTemplates, error)
               && vsp::resolve(library, "gst_static_caps_get", table.staticCapsGet, error)
               && vsp::resolve(library, "gst_element_factory_find", table.elementFactoryFind, error)
               && vsp::resolve(library, "gst_parse_launch", table.parseLaunch, error)
               && vsp::resolve(library, "gst_bin_get_by_name", table.binGetByName, error)
               // GLib's, found through GStreamer, which needs them.
               && vsp::resolve(library, "g_object_set", table.objectSet, error)
               && vsp::resolve(library, "gst_element_set_state", table.elementSetState, error)
               && vsp::resolve(library, "gst_element_get_bus", table.elementGetBus, error)
               && vsp::resolve(library, "gst_bus_timed_pop_filtered", table.busTimedPopFiltered, error)
               && vsp::resolve(library, "gst_message_parse_error", table.messageParseError, error)
               && vsp::resolve(library, "g_error_free", table.errorFree, error)
               && vsp::resolve(library, "g_free", table.gFree, error);
    });
}

const GStreamerLibrary* GStreamerLibrary::installed()
{
    // The file is given by its versioned soname without a directory, so QLibrary finds it through
    // the system loader's search path.
    return vsp::openOnce<GStreamerLibrary>(QStringLiteral("media warm-up"),
                                           [](QString* error) { return open("libgstreamer-1.0.so.0", error); });
}
