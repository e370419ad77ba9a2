#!/usr/bin/env python3
"""Writes the layout-file test fixtures: good layouts (in the form the framework writes them, so
they round-trip unchanged), layouts of several layout versions for migration, and hostile ones,
each probing one rule of the reader. Standard library only; deterministic.

    tools/layout/make-layout-fixtures.py HC_LAYOUT [output folder, default tests/fixtures/layouts]

HC_LAYOUT is the built hc-layout tool; the good layouts are passed through its roundtrip command
so that they are byte for byte what the framework writes.
"""
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile


def rect(x, y, w, h):
    return '{{%g, %g}, {%g, %g}}' % (x, y, w, h)


def leaf(identifier, proportion, visible=True):
    return {'Identifier': identifier, 'isVisible': visible, 'proportion': proportion,
            'userResizableOnly': False, 'CurrentSize': '{400, 870}'}


def pane(cls, identifier, frame):
    return {'Class': cls, 'Identifier': identifier, 'Geometry': {'Frame': frame}, 'Submodules': []}


def window(identifier, frame, screen, submodules, state='HCKeyWindow', **extra):
    module = {
        'Class': 'HCWindowModule', 'Identifier': identifier, 'Reuse Policy': 2,
        'Geometry': {'Frame': frame, 'WindowScreen': screen, 'WindowTopLeftOffset': '{0, 0}'},
        'Content': {'WindowClass': 'HCWindow', 'WindowState': state,
                    'WindowStyleMask': 'NSTitledWindowMask NSClosableWindowMask NSResizableWindowMask'},
        'Submodules': submodules,
    }
    module.update(extra)
    return module


def container(identifier, panes, tree):
    return {
        'Class': 'HCContainerModule', 'Identifier': identifier,
        'containersLayout': {'root': tree},
        'layerBackedContainer': False, 'canRearrangeLayout': True, 'showWindowFooter': True,
        'Content': {'HCContainerModuleWasTornOff': True} if identifier.endswith('Torn') else {},
        'Submodules': panes,
    }


def root(layouts, name, identifier, version=5, **extra):
    d = {'Layouts': layouts, 'Display Name': name, 'Identifier': identifier, 'Category': 0,
         'Auto Layout': False, 'Bounds': rect(0, 0, 0, 0), 'App Version': version}
    d.update(extra)
    return d


EDIT_TREE = {
    'orientation': 1, 'proportion': 1.0, 'allowSeamDragging': True, 'CurrentSize': '{1440, 870}',
    'items': [leaf('browser', 0.25), {
        'orientation': 0, 'proportion': 0.75, 'allowSeamDragging': True,
        'items': [leaf('viewer', 0.5), leaf('timeline', 0.5), leaf('scopes', 0.0, visible=False)],
    }],
}


def good():
    edit = root([
        window('Main', rect(0, 0, 1440, 900), 0, [container('Panes', [
            pane('BrowserModule', 'browser', rect(0, 0, 360, 870)),
            pane('ViewerModule', 'viewer', rect(0, 0, 1079, 434)),
            pane('TimelineModule', 'timeline', rect(0, 0, 1079, 435)),
            pane('ScopesModule', 'scopes', rect(0, 0, 400, 300)),
        ], EDIT_TREE)]),
        window('Inspector', rect(1040, 300, 400, 500), 0, [pane('InspectorModule', 'inspector', rect(0, 0, 400, 478))],
               state='HCVisibleWindow'),
    ], 'Edit', '5B0E0C8A-3F0B-4D7E-9B43-2A8C6E1F0D11', **{
        'Auto Layout': True, 'Bounds': rect(0, 0, 1440, 900),
        'Source Name': '342F13CA-83D5-4C8D-9C32-BC1FA25805D8',
        'AdditionalInformations': {'HostColorSpace': 'Rec. 709', 'HostFrameRate': 25},
        'HostNotes': 'a key the framework does not know, kept as it is',
    })
    # A second window on the second screen, and a floating viewer nested inside the main window's
    # submodules, which counts towards the bounds too.
    dual = root([
        window('Main', rect(0, 0, 1440, 900), 0, [
            pane('BrowserModule', 'browser', rect(0, 0, 1440, 870)),
            window('Floating', rect(200, -100, 640, 400), 0, [], state='HCVisibleWindow'),
        ]),
        window('Second', rect(1440, 0, 1920, 1080), 1, [pane('ViewerModule', 'viewer', rect(0, 0, 1920, 1050))]),
    ], 'Dual Screen', 'A4C3D2E1-0F9E-4D8C-8B7A-6F5E4D3C2B1A', Bounds=rect(0, -100, 3360, 1180), Category=2)
    # Plain modules of the module base only, so the file goes through a module tree wherever the
    # framework is: a window-like module kept by the manager, panes with geometry, content and a
    # key of the host's, and a nested pane.
    plain = root([
        {'Class': 'HCViewModule', 'Identifier': 'Main', 'Reuse Policy': 2, 'Tag': 3,
         'Geometry': {'Frame': rect(0, 0, 1280, 800), 'WindowScreen': 0},
         'Content': {'WindowClass': 'HCWindow', 'WindowState': 'HCKeyWindow'},
         'Submodules': [
             {'Class': 'HCViewModule', 'Identifier': 'browser', 'Geometry': {'Frame': rect(0, 0, 400, 800)},
              'HostPaneNotes': 'a key of the host, kept as it is', 'Submodules': []},
             {'Class': 'HCViewModule', 'Identifier': 'viewer', 'Content': {'ActiveTab': 1}, 'Submodules': [
                 {'Class': 'HCViewModule', 'Identifier': 'timeline', 'Tag': -1, 'Submodules': []},
             ]},
         ]},
    ], 'Plain Modules', 'E1D2C3B4-A596-4877-8695-A4B3C2D1E0F2', Bounds=rect(0, 0, 1280, 800))
    return {'Edit.moduleLayout': edit, 'Dual Screen.moduleLayout': dual, 'Plain Modules.moduleLayout': plain}


def migrated():
    def at(version, name):
        d = root([window('Main', rect(0, 0, 1280, 800), 0, [])], name, '1D2C3B4A-5968-4776-8594-A3B2C1D0E0F1')
        if version is None:
            del d['App Version']
        else:
            d['App Version'] = version
        return d
    return {
        'Version 2.moduleLayout': at(2, 'Version 2'),
        'Version 4.moduleLayout': at(4, 'Version 4'),
        'Version 5.moduleLayout': at(5, 'Version 5'),
        'Version 6.moduleLayout': at(6, 'Version 6'),
        'No Version.moduleLayout': at(None, 'No Version'),
        'Text Version.moduleLayout': at('4', 'Text Version'),
        'Text Version With Blank.moduleLayout': at('4 ', 'Text Version With Blank'),
        'Real Version.moduleLayout': at(4.0, 'Real Version'),
    }


def hostile():
    def chain(levels):
        module = {'Class': 'HCViewModule', 'Identifier': 'level %d' % levels, 'Submodules': []}
        for level in range(levels - 1, 0, -1):
            module = {'Class': 'HCViewModule', 'Identifier': 'level %d' % level, 'Submodules': [module]}
        return module

    def nest(levels):
        module = window('Deepest', rect(0, 0, 10, 10), 0, [])
        for level in range(levels - 1):
            module = window('Level %d' % level, rect(level, 0, 10, 10), 0, [module])
        return module
    files = {
        'Non-module Class.moduleLayout': root([
            {'Class': 'HCColor', 'Identifier': 'colour', 'Submodules': []},
            {'Class': 'NoSuchClass', 'Submodules': [{'Class': 42}]},
            window('Main', rect(0, 0, 800, 600), 0, []),
        ], 'Non-module Class', 'C0FFEE00-0000-4000-8000-000000000001'),
        'Layouts String.moduleLayout': root('not an array', 'Layouts String', 'C0FFEE00-0000-4000-8000-000000000002'),
        'Geometry Array.moduleLayout': root([
            window('Main', rect(0, 0, 800, 600), 0, [], Geometry=['{{0, 0}, {800, 600}}', 3]),
        ], 'Geometry Array', 'C0FFEE00-0000-4000-8000-000000000003'),
        'Wrong Types.moduleLayout': {
            'Layouts': [window('Main', rect(0, 0, 800, 600), '1', [], Content={'WindowClass': 7}),
                        'a string where a module belongs',
                        {'Class': 'HCWindowModule', 'Content': 'not a dictionary', 'Submodules': {'not': 'an array'}}],
            'AdditionalInformations': ['not', 'a', 'dictionary'],
            'Display Name': 'Wrong Types', 'Identifier': 'not-a-uuid', 'Source Name': 7, 'Category': '2',
            'Auto Layout': 'YES', 'Bounds': 12, 'App Version': -4,
        },
        'Non-finite Frames.moduleLayout': root([
            window('Main', '{{inf, 0}, {800, 600}}', 0, []),
            window('Other', '{{0, 0}, {nan, 600}}', 0, []),
            window('Garbage', 'the whole screen', 0, []),
        ], 'Non-finite Frames', 'C0FFEE00-0000-4000-8000-000000000005', Bounds='{{nan, 0}, {1, 1}}'),
        'Deep Modules.moduleLayout': root([nest(100)], 'Deep Modules', 'C0FFEE00-0000-4000-8000-000000000006'),
        # Plain modules, so the module tree is built from it: classes of no module, values of the
        # wrong kind, a policy without its identifier, and a chain 100 modules deep.
        'Module Tree.moduleLayout': root([
            {'Class': 'HCViewModule', 'Identifier': 'Main', 'Submodules': [
                {'Class': 'HCModuleRegistry', 'Identifier': 'registry'},
                {'Class': 'NoSuchModule'},
                {'Identifier': 'no class'},
                'a string where a module belongs',
                {'Class': 'HCViewModule', 'Identifier': 'wrong', 'Geometry': ['{{0, 0}, {1, 1}}'],
                 'Content': 'not a dictionary', 'Tag': 'seven', 'Reuse Policy': 9, 'Submodules': 'none'},
                {'Class': 'HCViewModule', 'Reuse Policy': 2, 'Submodules': []},
                chain(100),
            ]},
        ], 'Module Tree', 'C0FFEE00-0000-4000-8000-000000000007'),
    }
    raw = {
        'Root Array.moduleLayout': dumps(['Layouts', []]),
        'Not a Property List.moduleLayout': b'Layouts = ( { Class = HCWindowModule; } );\n',
        'Truncated.moduleLayout': dumps(files['Geometry Array.moduleLayout'])[:300],
    }
    return files, raw


def dumps(value):
    """The XML property list of `value`, without a document-type line (the reader needs none)."""
    return b''.join(line for line in plistlib.dumps(value).splitlines(keepends=True)
                    if not line.startswith(b'<!DOCTYPE'))


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else 'tests/fixtures/layouts'
    with tempfile.TemporaryDirectory() as scratch:
        for name, d in good().items():
            write(scratch, name, dumps(d))
        canonical = os.path.join(scratch, 'canonical')
        subprocess.run([tool, 'roundtrip', '--output', canonical]
                       + [os.path.join(scratch, n) for n in good()], stdout=subprocess.DEVNULL)
        for name in good():
            os.makedirs(os.path.join(out, 'good'), exist_ok=True)
            shutil.copyfile(os.path.join(canonical, name), os.path.join(out, 'good', name))
    for name, d in migrated().items():
        write(os.path.join(out, 'migrated'), name, dumps(d))
    files, raw = hostile()
    for name, d in files.items():
        # Without indentation, so the deep file stays small.
        data = b'\n'.join(line.lstrip(b'\t') for line in dumps(d).split(b'\n'))
        write(os.path.join(out, 'hostile'), name, data)
    for name, data in raw.items():
        write(os.path.join(out, 'hostile'), name, data)


if __name__ == '__main__':
    main()
