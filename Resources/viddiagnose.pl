#!/usr/bin/perl
# Gathers diagnostics about a host application and, on request, its open documents into a report
# folder. Options are data only: paths are never handed to a shell or opened for anything but
# reading their details, and the host's information file is copied as bytes.
#
#   viddiagnose.pl [--fromapp] [--document PATH]... [--app BUNDLE_PATH] [--no-reveal]
#
# The report folder is made under $XDG_CACHE_HOME/halcyon/Diagnostics (~/.cache without it); its
# path is printed. Without --no-reveal the folder is shown with xdg-open when that is installed.
use strict;
use warnings;
use File::Path qw(make_path);
use POSIX qw(strftime uname);

my $from_app = 0;
my $reveal = 1;
my $app = '';
my @documents;
my @arguments = @ARGV;

sub usage {
    print STDERR "usage: viddiagnose.pl [--fromapp] [--document PATH]... [--app BUNDLE_PATH] [--no-reveal]\n";
    exit 2;
}

while (@ARGV) {
    my $option = shift @ARGV;
    if ($option eq '--fromapp') {
        $from_app = 1;
    } elsif ($option eq '--document') {
        usage() unless @ARGV;
        push @documents, shift @ARGV;
    } elsif ($option eq '--app') {
        usage() unless @ARGV;
        $app = shift @ARGV;
    } elsif ($option eq '--no-reveal') {
        $reveal = 0;
    } else {
        print STDERR "viddiagnose.pl: unknown option\n";
        usage();
    }
}

# Text safe to write on one line: control characters become \xNN.
sub printable {
    my ($text) = @_;
    $text =~ s/([\x00-\x1f\x7f])/sprintf('\\x%02X', ord($1))/ge;
    return $text;
}

my $cache = $ENV{XDG_CACHE_HOME};
$cache = ($ENV{HOME} // '/tmp') . '/.cache' unless defined $cache && $cache =~ m{^/};
my $name = $app;
$name =~ s{/+$}{};
$name =~ s{.*/}{};
$name =~ s/[^A-Za-z0-9._-]/_/g;
$name = 'app' if $name eq '' || $name =~ /^\.+$/;
my $stamp = strftime('%Y%m%d-%H%M%S', gmtime());
my $folder = "$cache/halcyon/Diagnostics/$name-$stamp-$$";
make_path($folder, { mode => 0700, error => \my $errors });
if (@$errors || !-d $folder) {
    print STDERR "viddiagnose.pl: cannot make the report folder\n";
    exit 1;
}

open(my $report, '>', "$folder/report.txt") or die "viddiagnose.pl: cannot write the report: $!\n";
my ($system, $node, $release, $version, $machine) = uname();
print $report "Halcyon diagnostics\n";
print $report 'date: ', strftime('%Y-%m-%dT%H:%M:%SZ', gmtime()), "\n";
print $report "started from the application: ", ($from_app ? 'yes' : 'no'), "\n";
print $report "system: $system $release $version $machine\n";
print $report "perl: $^V\n";
print $report 'application: ', printable($app), "\n";
foreach my $document (@documents) {
    my @status = lstat($document);
    my $details = @status ? sprintf('%d bytes, modified %s', $status[7], strftime('%Y-%m-%dT%H:%M:%SZ', gmtime($status[9])))
                          : 'missing';
    print $report 'document: ', printable($document), " ($details)\n";
}
close($report);

# Each argument as it arrived, one per line, for the host's developers.
open(my $list, '>', "$folder/arguments.txt") or die "viddiagnose.pl: cannot write the arguments: $!\n";
print $list printable($_), "\n" foreach @arguments;
close($list);

# The host's information file, when it is a plain file of reasonable size.
my $info = "$app/Info.plist";
if ($app ne '' && -f $info && !-l $info && -s $info < 1048576) {
    if (open(my $in, '<:raw', $info)) {
        local $/;
        my $bytes = <$in>;
        close($in);
        if (open(my $out, '>:raw', "$folder/Info.plist")) {
            print $out $bytes;
            close($out);
        }
    }
}

print "$folder\n";
if ($reveal) {
    foreach my $dir (split(/:/, $ENV{PATH} // '')) {
        next unless -x "$dir/xdg-open";
        # The opener's own complaints (no file manager, say) stay out of the host's output.
        my $pid = fork();
        if (defined $pid && $pid == 0) {
            open(STDOUT, '>', '/dev/null');
            open(STDERR, '>', '/dev/null');
            { exec { "$dir/xdg-open" } 'xdg-open', $folder; }
            POSIX::_exit(127);
        }
        waitpid($pid, 0) if defined $pid;
        last;
    }
}
exit 0;
